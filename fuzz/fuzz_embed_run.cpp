// kestrin-embed's whole run after the reading: a small crystal and a small
// array from the bytes, the command line's radii, code, seed and fit, then
// the array, zones, fit, check and every file, written into a directory of
// its own.
//
// Input: byte 0 the ion count (2 to 6), bytes 1-6 the cell (edges of 3 to
// 7 Angstrom, skews of up to 1), four bytes an ion (element from a table of
// common ions, fractional x y z), then the options: --qm (0.02 to 3
// Angstrom, so that radii inside the check points' clearance come too),
// --boundary, the gaps to --zone2 and --radius, the code, --no-fit and the
// seed. The charges are the table's, the cell's remainder spread evenly.
// Checked:
//  - the command line is refused with a usage error, or the run either ends
//    with an input error (status 1, one line) or gives the files: each name
//    once, report.txt among them, embedding.xyz holding "centres in all"
//    centres and qm.xyz "quantum ions" atoms, every figure of the report a
//    number;
//  - the files are written into the directory whole: each holds exactly
//    its text, and nothing else is there.

#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/error.h"
#include "embed/load.h"
#include "embed/options.h"
#include "embed/run.h"
#include "structure/units.h"

using namespace kestrin;
using namespace kestrin::embed;

namespace {

struct Species {
  const char* el;
  double q;
};
// Common ions of oxides and halides, cations and anions alike.
constexpr Species species[] = {{"Mg", 2}, {"O", -2}, {"Na", 1}, {"Cl", -1}, {"Ti", 4}, {"Sr", 2}, {"F", -1}, {"Al", 3}};
constexpr const char* codes[] = {"orca", "gaussian", "nwchem", "turbomole", "xtb", "psi4"};

// Reads the bytes in order; zero past the end.
struct Bytes {
  const uint8_t* p;
  std::size_t n, at = 0;
  double unit() { return (at < n ? p[at++] : 0) / 255.0; }  // [0, 1]
  uint8_t byte() { return at < n ? p[at++] : 0; }
};

std::string fixed(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

Loaded crystal_of(Bytes& b) {
  Loaded l;
  const std::size_t n = 2 + b.byte() % 5;
  Vec3 len, skew;
  for (double& x : len) x = (3 + 4 * b.unit()) / bohr_to_angstrom;
  for (double& x : skew) x = (2 * b.unit() - 1) / bohr_to_angstrom;
  l.crystal.cell = {{{len[0], 0, 0}, {skew[0], len[1], 0}, {skew[1], skew[2], len[2]}}};
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Species& s = species[b.byte() % std::size(species)];
    Ion ion;
    ion.el = s.el;
    ion.q = s.q;
    Vec3 f;
    for (double& x : f) x = b.unit();
    for (int c = 0; c < 3; ++c)
      ion.xyz[c] = f[0] * l.crystal.cell[0][c] + f[1] * l.crystal.cell[1][c] + f[2] * l.crystal.cell[2][c];
    sum += s.q;
    l.crystal.ions.push_back(ion);
  }
  for (Ion& ion : l.crystal.ions) ion.q -= sum / static_cast<double>(n);
  l.remainder = sum;
  l.centre = "ion 1 of the source, " + l.crystal.ions[0].el;
  l.charges = "fuzzed";
  return l;
}

std::vector<std::string> command_line(Bytes& b, const std::string& dir) {
  const double qm = 0.02 + 3 * b.unit();
  const double boundary = 0.5 * (b.byte() % 4);
  const double zone2 = qm + boundary + 1 + 3 * b.unit();
  const double radius = zone2 + 1.5 + 4 * b.unit();
  std::vector<std::string> args = {"in.coord",      "-o",
                                   dir,             "--qm=" + fixed(qm),
                                   "--zone2=" + fixed(zone2), "--radius=" + fixed(radius),
                                   "--to=" + std::string(codes[b.byte() % std::size(codes)])};
  // ORCA's capped boundary ions need a pseudopotential each.
  if (boundary > 0) {
    args.push_back("--boundary=" + fixed(boundary));
    for (const Species& s : species) args.push_back(std::string("--ecp=") + s.el + "=SDD");
  }
  if (b.byte() & 1) args.push_back("--no-fit");
  args.push_back("--seed=" + std::to_string(b.byte() * 256 + b.byte()));
  return args;
}

double figure(const std::string& report, const std::string& name) {
  const std::size_t at = report.find("\n" + name + ": ");
  if (at == std::string::npos) std::abort();
  return std::strtod(report.c_str() + at + name.size() + 3, nullptr);
}

long first_count(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

void check_files(const Embedding& e) {
  std::set<std::string> names;
  const OutFile* report = nullptr;
  const OutFile* xyz = nullptr;
  const OutFile* qm = nullptr;
  for (const OutFile& f : e.files) {
    if (!names.insert(f.name).second || f.text.empty()) std::abort();
    if (f.name == "report.txt") report = &f;
    if (f.name == "embedding.xyz") xyz = &f;
    if (f.name == "qm.xyz") qm = &f;
  }
  if (!report || !xyz || !qm) std::abort();
  if (first_count(xyz->text) != static_cast<long>(figure(report->text, "centres in all"))) std::abort();
  if (first_count(qm->text) != static_cast<long>(figure(report->text, "quantum ions"))) std::abort();
  for (const char* name : {"rms deviation at check points", "total charge", "Madelung potential at the centre",
                           "quantum nuclei in the point charges"})
    if (!std::isfinite(figure(report->text, name))) std::abort();
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The directory holds exactly the files, each whole; then it goes.
void check_written(const std::string& dir, const Embedding& e) {
  std::set<std::string> want;
  for (const OutFile& f : e.files) {
    if (slurp(dir + "/" + f.name) != f.text) std::abort();
    want.insert(f.name);
  }
  std::set<std::string> there;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* de = ::readdir(d)) {
      const std::string n = de->d_name;
      if (n != "." && n != "..") there.insert(n);
    }
    ::closedir(d);
  }
  if (there != want) std::abort();
  for (const std::string& n : there) std::remove((dir + "/" + n).c_str());
  ::rmdir(dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes b{data, size};
  const Loaded in = crystal_of(b);
  static const std::string base = [] {
    std::string t = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/kestrin-embed-run-XXXXXX");
    if (!::mkdtemp(t.data())) std::abort();
    return t;
  }();
  const std::string dir = base + "/out";
  Options o;
  try {
    o = parse_options(command_line(b, dir));
  } catch (const cli::Error& e) {
    if (e.status != cli::status_usage) std::abort();
    return 0;
  }
  Embedding e;
  try {
    e = embed_crystal(in, o, "in.coord");
  } catch (const cli::Error& err) {
    const std::string m = err.what();
    if (err.status != cli::status_input || m.empty() || m.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  check_files(e);
  write_embedding(dir, e.files);
  check_written(dir, e);
  return 0;
}
