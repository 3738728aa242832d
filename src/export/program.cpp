#include "export/program.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cli/error.h"
#include "cli/options.h"
#include "cluster/shells.h"
#include "codes/formats.h"
#include "ewald/ewald.h"
#include "export/check.h"
#include "export/options.h"
#include "export/shells_report.h"
#include "export/structure_match.h"
#include "fileio/whole_file.h"
#include "report/ligands_file.h"
#include "structure/load.h"
#include "textio/posix_io.h"

#ifndef KESTRIN_VERSION
#define KESTRIN_VERSION "unknown"
#endif

namespace kestrin::exporter {

namespace {

constexpr const char* program = "kestrin-export";

// Standard error's notes: a failure to write them is no reason to stop.
void say(int fd, const std::string& text) { (void)write_whole(fd, text); }

// Ends the run through cli::run, which names the program and the file.
[[noreturn]] int fail(const std::string& file, const std::string& what) { throw cli::Error(file, what); }

int fail(const std::string& file, int err) { return fail(file, std::strerror(err)); }

// Runs a library step, naming `file` in what it throws.
template <class Step>
void named(const std::string& file, Step&& step) {
  try {
    step();
  } catch (cli::Error& e) {
    if (e.file.empty()) e.file = file;
    throw;
  }
}

// Whether the input (standard input for stdin_path) and `out` are one file,
// by device and inode; false when `out` does not exist yet.
bool same_file(const std::string& input, const std::string& out) {
  struct stat a {}, b {};
  const int r = input == stdin_path ? ::fstat(0, &a) : ::stat(input.c_str(), &a);
  return r == 0 && ::stat(out.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The centre's charge as ligands.dat gives it: the charge of any image of ion
// 1 among the ligands; NaN when none is there.
double centre_charge(const Cluster& f, const std::vector<double>& q) {
  for (std::size_t k = 1; k < f.sites.size(); ++k)
    if (f.sites[k].ion == 1) return q[k];
  return NAN;
}

// Reads the ligands file once, refusing an output that would replace it.
void read_report(const ExportOptions& o, const std::string& name, Cluster& file) {
  WholeFile input;
  if (const int e = input.open_argument(o.input)) fail(name, e);
  // Writing over the report being read would lose it when the rename lands.
  for (const std::string* out : {&o.output, &o.qm_out})
    if (*out != "-" && !out->empty() && same_file(o.input, *out))
      fail(*out, "is the ligands file being read; give another name");
  named(name, [&] { read_ligands(input.bytes(), file); });
}

// --structure: every charge from the structure file, and for --check the
// crystal's Madelung potential at the centre.
void take_structure(const ExportOptions& o, const Cluster& file, ExportSet& set, CheckInput& check) {
  StructureFile sf;
  named(o.structure, [&] { sf = load_structure(o.structure); });
  named(o.structure, [&] { match_structure(file, sf, set.q); });
  set.style.exact = true;
  if (o.check && sf.cluster) {
    check.madelung_source = MadelungSource::cluster;
  } else if (o.check) {
    EwaldResult r;
    try {
      r = ewald_potential(sf, 0);
    } catch (const cli::Error& e) {
      fail(o.structure, std::string("no Ewald sum: ") + e.what());
    }
    check.madelung_source = MadelungSource::ewald;
    check.madelung = r.potential;
    check.background = r.background;
  }
}

// The point charges written: all ligands, or those outside --qm, or for FEFF
// the nearest whole shells that --max-atoms allows.
QmSplit choose_ligands(const ExportOptions& o, const Cluster& file, ExportSet& set) {
  QmSplit split;
  if (o.qm) {
    split = split_qm(file, *o.qm);
  } else {
    for (std::size_t k = 1; k < file.sites.size(); ++k) split.rest.push_back(k);
  }
  set.charges = split.rest;
  set.edge = o.edge;
  if (o.to == Format::feff && file.sites.size() > o.max_atoms) {
    set.charges = nearest_shells(file, o.max_atoms - 1);
    say(2, "note: FEFF's ATOMS takes the absorber and the " + std::to_string(set.charges.size()) +
               " ligands of the nearest whole shells, " + std::to_string(set.charges.size() + 1) + " atoms of at most " +
               std::to_string(o.max_atoms) + " (--max-atoms); the report holds " + std::to_string(file.ligands()) +
               " ligands\n");
  }
  return split;
}

// The format's file (or standard output) and the quantum region's XYZ file.
// Files appear complete or not at all: each is written beside its name and
// renamed once everything has been written.
void write_outputs(const ExportOptions& o, const std::string& name, const ExportSet& set, const QmSplit& split,
                   double qm_total) {
  PendingFile qm_file, out_file;
  if (o.qm) {
    std::string qm_text;
    write_qm_xyz(set, split.qm, qm_total, qm_text);
    if (const int e = qm_file.create(o.qm_out)) fail(o.qm_out, e);
    qm_file.write(qm_text);
  }
  if (o.to) {
    const bool to_stdout = o.output == "-";
    if (!to_stdout) {
      if (const int e = out_file.create(o.output)) fail(o.output, e);
    }
    std::string stream_error;
    const Spill spill = [&](std::string& text) {
      if (!to_stdout)
        out_file.write(text);
      else if (stream_error.empty())
        if (const int e = write_whole(1, text)) stream_error = std::strerror(e);
      text.clear();
    };
    std::string out;
    out.reserve(2 * spill_size);
    named(name, [&] { write_format(*o.to, set, out, spill); });
    say(2, format_notes(*o.to, set));
    spill(out);
    if (!stream_error.empty()) fail("standard output", stream_error);
    if (!to_stdout) {
      if (const int e = out_file.commit()) fail(o.output, e);
    }
  }
  if (o.qm) {
    if (const int e = qm_file.commit()) fail(o.qm_out, e);
  }
}

// The quantum region's and the point charges' counts and charges.
std::string split_summary(const ExportSet& set, const QmSplit& split, double qm_total) {
  std::string s = "quantum region: " + std::to_string(split.qm.size() + 1) + " atoms (the centre and " +
                  std::to_string(split.qm.size()) + " ligands), total charge ";
  if (std::isnan(qm_total)) {
    s += "unknown (the centre's charge is not in ligands.dat; give --structure)\n";
  } else {
    set.style.put(s, qm_total);
    s += " e\n";
  }
  double rest_total = 0.0;
  for (std::size_t k : split.rest) rest_total += set.q[k];
  s += "point charges: " + std::to_string(split.rest.size()) + ", total charge ";
  set.style.put(s, rest_total);
  s += " e\n";
  return s;
}

int run(const std::vector<std::string>& args) {
  const ExportOptions o = parse_options(args);
  if (cli::answered(o.help, o.version, program, usage_text(), KESTRIN_VERSION)) return cli::status_ok;

  const std::string name = cli::shown_input(o.input);
  Cluster file;
  read_report(o, name, file);

  ExportSet set;
  set.cluster = &file;
  set.q.resize(file.sites.size());
  for (std::size_t k = 1; k < file.sites.size(); ++k) set.q[k] = file.sites[k].q;
  set.q[0] = centre_charge(file, set.q);

  CheckInput check;
  if (!o.structure.empty()) take_structure(o, file, set, check);
  const QmSplit split = choose_ligands(o, file, set);
  double qm_total = set.q[0];
  if (o.qm) {
    for (std::size_t k : split.qm) qm_total += set.q[k];
  }
  write_outputs(o, name, set, split, qm_total);
  if (o.qm) say(2, split_summary(set, split, qm_total));

  // Reports go to standard output unless a format does.
  auto report = [&](const std::string& text) {
    if (o.to) {
      say(2, text);
      return;
    }
    if (const int e = write_whole(1, text)) fail("standard output", e);
  };
  if (o.shells) report(shells_report(file, set.q, set.style));
  if (o.check) {
    check.cluster = &file;
    check.q = &set.q;
    check.charges = split.rest;
    check.qm = split.qm;
    check.qm_given = o.qm.has_value();
    if (o.qm) check.qm_radius = *o.qm;
    report(check_report(check));
  }
  return 0;
}

}  // namespace

int export_main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return cli::run(program, [&] { return run(args); });
}

}  // namespace kestrin::exporter
