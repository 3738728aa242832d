#include "import/program.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "cli/error.h"
#include "cli/options.h"
#include "crystalio/read.h"
#include "crystalio/writer.h"
#include "fileio/whole_file.h"
#include "textio/posix_io.h"

#ifndef KESTRIN_VERSION
#define KESTRIN_VERSION "unknown"
#endif

namespace kestrin::import {

namespace {

constexpr const char* program = "kestrin-import";

// The input's name in the written file's source line.
std::string source_name(const std::string& input) { return input == stdin_path ? "(standard input)" : input; }

// No half-written file is ever seen under the target's name.
void write_output(const std::string& path, const std::string& text) {
  if (const int e = replace_file(path, text)) throw cli::Error(path, std::strerror(e));
}

std::string convert(const Options& o, const std::string& name) {
  const crystalio::Reading r = crystalio::read_structure(o, o.input);
  for (const std::string& w : r.warnings) std::cerr << program << ": " << name << ": warning: " << w << '\n';
  crystalio::Header h;
  h.source = source_name(o.input);
  h.centre = r.centre;
  h.charges = r.charges.source;
  return crystalio::format_kestrin(r.crystal, h, r.charges.q);
}

}  // namespace

int import_main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return cli::run(program, [&] {
    const Options o = parse_options(args);
    if (cli::answered(o.help, o.version, program, usage_text, KESTRIN_VERSION)) return cli::status_ok;
    const std::string out = convert(o, cli::shown_input(o.input));
    if (o.output.empty()) {
      if (const int e = write_whole(1, out)) throw cli::Error("standard output", std::strerror(e));
    } else {
      write_output(o.output, out);
    }
    return cli::status_ok;
  });
}

}  // namespace kestrin::import
