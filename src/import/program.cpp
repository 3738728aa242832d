#include "import/program.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "cli/error.h"
#include "cli/options.h"
#include "fileio/whole_file.h"
#include "import/assign.h"
#include "import/cif.h"
#include "import/contacts.h"
#include "import/detect.h"
#include "import/kestrin_file.h"
#include "import/poscar.h"
#include "import/writer.h"
#include "import/xyz.h"
#include "textio/posix_io.h"

#ifndef KESTRIN_VERSION
#define KESTRIN_VERSION "unknown"
#endif

namespace kestrin::import {

namespace {

constexpr const char* program = "kestrin-import";

// The input's name in the written file's source line.
std::string source_name(const std::string& input) { return input == stdin_path ? "(standard input)" : input; }

// The input's bytes, read once: a pipe cannot be read again.
std::string read_input(const std::string& input) {
  WholeFile file;
  if (const int e = file.open_argument(input)) throw InputError(e == EISDIR ? "is a directory" : std::strerror(e));
  std::string text(file.bytes());
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) throw InputError("empty file");
  return text;
}


// No half-written file is ever seen under the target's name.
void write_output(const std::string& path, const std::string& text) {
  if (const int e = replace_file(path, text)) throw cli::Error(path, std::strerror(e));
}

// kestrin knows hydrogen, not its isotopes: say which ions were read as D or T.
void note_isotopes(Crystal& c) {
  for (const char* iso : {"D", "T"}) {
    long n = 0;
    for (const Ion& ion : c.ions) n += ion.isotope == iso;
    if (n > 0) c.notes.push_back(std::string(iso) + " written as H: " + std::to_string(n) + (n == 1 ? " ion" : " ions"));
  }
}

void warn(const std::string& name, const std::string& text) {
  std::cerr << program << ": " << name << ": warning: " << text << '\n';
}

std::string convert(const Options& o, const std::string& name) {
  const std::string text = read_input(o.input);
  Crystal c = read_crystal(o, text);
  if (c.ions.empty()) throw InputError("no ions");
  check_finite(c);
  if (c.ions.size() > static_cast<std::size_t>(max_ions)) throw too_many_ions(static_cast<long>(c.ions.size()));
  for (std::size_t i = 0; i < c.ions.size(); ++i) {
    if (c.ions[i].el.empty()) throw InputError("ion " + std::to_string(i + 1) + " has no element symbol");
  }
  note_isotopes(c);

  Header h;
  h.source = source_name(o.input);
  std::size_t centre = 0;
  if (!o.centre.empty()) centre = find_centre(c, o.centre);
  h.centre = "ion " + std::to_string(centre + 1) + " of the source, " + c.ions[centre].el;
  if (!c.ions[centre].label.empty()) h.centre += " (site " + c.ions[centre].label + ")";
  move_to_front(c, centre);

  const Charges ch = choose_charges(c, o);
  h.charges = ch.source;
  if (ch.net != 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.5f", static_cast<double>(ch.net) / charge_scale);
    warn(name, std::string("the charges add up to ") + buf + " per cell, not 0");
  }
  for (const std::string& n : c.notes) {
    if (n.rfind("occupancy:", 0) == 0) warn(name, n);
  }
  for (const std::string& w : c.warnings) warn(name, w);
  for (const std::string& w : close_contacts(c, kestrin_charges(c, ch))) warn(name, w);
  if (c.cluster) {
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "no cell: kestrin places the ions in a periodic cube of edge %g Bohr; no image of it reaches "
                  "the shell for cutoffs below %.3f Bohr",
                  cluster_edge, cluster_image_gap(c, 0));
    warn(name, buf);
  }
  return format_kestrin(c, h, ch.q);
}

}  // namespace

Crystal read_crystal(const Options& o, const std::string& text) {
  switch (o.format != Format::detect ? o.format : detect_format(text, o.input)) {
    case Format::cif:
      return read_cif(text, CifOptions{o.block, o.occupancy, o.merge_tol});
    case Format::poscar:
      return read_poscar(text, o.species);
    case Format::xyz:
      return read_xyz(text, o.frame);
    case Format::kestrin:
      return read_kestrin_file(text);
    default:
      throw InputError("cannot tell the format (CIF, POSCAR, XYZ or kestrin); give it with --format");
  }
}

int import_main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return cli::run(program, [&] {
    const Options o = parse_options(args);
    if (cli::answered(o.help, o.version, program, usage_text, KESTRIN_VERSION)) return cli::status_ok;
    const std::string name = cli::shown_input(o.input);
    // The readers throw InputError, and gemmi its own errors, about the input;
    // both end the run naming it.
    try {
      const std::string out = convert(o, name);
      if (o.output.empty()) {
        if (const int e = write_whole(1, out)) throw cli::Error("standard output", std::strerror(e));
      } else {
        write_output(o.output, out);
      }
    } catch (const InputError& e) {
      throw cli::Error(name, e.what());
    } catch (const cli::Error&) {
      throw;
    } catch (const std::exception& e) {
      throw cli::Error(name, e.what());
    }
    return cli::status_ok;
  });
}

}  // namespace kestrin::import
