#include "import/program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "cli/error.h"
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

std::string shown_name(const std::string& input) { return input == "-" ? "(standard input)" : input; }

std::string read_input(const std::string& input) {
  int fd = 0;
  if (input != "-") {
    struct stat st;
    if (::stat(input.c_str(), &st) != 0) throw InputError(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw InputError("is a directory");
    fd = ::open(input.c_str(), O_RDONLY);
    if (fd < 0) throw InputError(std::strerror(errno));
  }
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      if (fd != 0) ::close(fd);
      throw InputError(std::strerror(e));
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  if (fd != 0) ::close(fd);
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) throw InputError("empty file");
  return text;
}

Crystal read_crystal(const Options& o, const std::string& text, Format f) {
  switch (f) {
    case Format::cif:
      return read_cif(text, CifOptions{o.block, o.occupancy, o.merge_tol});
    case Format::poscar:
      return read_poscar(text, o.species);
    case Format::xyz:
      return read_xyz(text, o.frame);
    case Format::kestrin:
      return read_kestrin_file(o.input, text);
    default:
      throw InputError("cannot tell the format (CIF, POSCAR, XYZ or kestrin); give it with --format");
  }
}

// Writes beside the target and renames, so that no half-written file is
// ever seen under the target's name.
void write_output(const std::string& path, const std::string& text) {
  const std::filesystem::path target(path);
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string leaf = target.filename().string();
  leaf.insert(leaf.begin(), '.');
  leaf.append(".XXXXXX");
  std::string tmpl = (dir / leaf).string();
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) throw InputError(path + ": " + std::strerror(errno));
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && write_whole(fd, text) == 0;
  int e = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    ::unlink(tmpl.c_str());
    throw InputError(path + ": " + std::strerror(e));
  }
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
  const Format f = o.format != Format::detect ? o.format : detect_format(text, o.input);
  Crystal c = read_crystal(o, text, f);
  if (c.ions.empty()) throw InputError("no ions");
  check_finite(c);
  if (c.ions.size() > static_cast<std::size_t>(max_ions)) throw too_many_ions(static_cast<long>(c.ions.size()));
  for (std::size_t i = 0; i < c.ions.size(); ++i) {
    if (c.ions[i].el.empty()) throw InputError("ion " + std::to_string(i + 1) + " has no element symbol");
  }
  note_isotopes(c);

  Header h;
  h.source = name;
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

int import_main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options o;
  try {
    o = parse_options(args);
  } catch (const cli::Error& e) {
    std::cerr << program << ": " << e.what() << "\nTry '" << program << " --help' for more information.\n";
    return 2;
  }
  if (o.help) {
    std::cout << usage_text;
    return 0;
  }
  if (o.version) {
    std::cout << program << " " << KESTRIN_VERSION << '\n';
    return 0;
  }
  const std::string name = shown_name(o.input);
  try {
    const std::string out = convert(o, name);
    if (o.output.empty()) {
      if (const int e = write_whole(1, out)) throw InputError(std::string("standard output: ") + std::strerror(e));
    } else {
      write_output(o.output, out);
    }
  } catch (const InputError& e) {
    std::cerr << program << ": " << name << ": " << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << program << ": " << name << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace kestrin::import
