#include "embed/program.h"

#include <iostream>

#include "cli/error.h"
#include "cli/options.h"
#include "embed/charge_checks.h"
#include "embed/load.h"
#include "embed/options.h"
#include "embed/run.h"

#ifndef KESTRIN_VERSION
#define KESTRIN_VERSION "unknown"
#endif

namespace kestrin::embed {

namespace {

constexpr const char* program = "kestrin-embed";
int embed(const Options& o, const std::string& name) {
  const Loaded in = load_crystal(o.input, o.read, o.neutralise);
  refuse_chargeless(in);
  refuse_guessed_anion_contacts(in);
  const Embedding e = embed_crystal(in, o, name);
  write_embedding(o.dir, e.files);
  for (const std::string& line : e.messages) std::cerr << program << ": " << name << ": " << line << '\n';
  return cli::status_ok;
}

// A fault of the crystal that a step finds without naming the file (its
// array, zones, potential or fit) is the input's.
int run(const Options& o) {
  const std::string name = cli::shown_input(o.input);
  try {
    return embed(o, name);
  } catch (cli::Error& e) {
    if (e.file.empty() && e.status == cli::status_input) e.file = name;
    throw;
  }
}

}  // namespace

int embed_main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return cli::run(program, [&] {
    const Options o = parse_options(args);
    if (cli::answered(o.help, o.version, program, usage_text, KESTRIN_VERSION)) return cli::status_ok;
    return run(o);
  });
}

}  // namespace kestrin::embed
