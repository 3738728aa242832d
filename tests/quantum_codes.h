// Running the free quantum-chemistry programs (xtb, NWChem, psi4) on the
// files kestrin writes, and reading back what they computed. A test whose
// program is not installed is skipped with the reason; with
// KESTRIN_REQUIRE_CODES set (as .ci/run sets it, having installed them) it
// fails instead, so that a skip cannot pass for a run.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace kestrin::codes {

namespace fs = std::filesystem;
using Vec = std::array<double, 3>;

// The Bohr radius in Angstrom that xtb, NWChem and psi4 convert with agree
// with CODATA's to 1e-7, far inside the checks' 1e-6.
inline constexpr double bohr_angstrom = 0.529177210903;
// Each program runs one thread: the suite runs tests side by side.
inline constexpr int code_time_limit = 240;  // seconds, for the slowest start-up under load

// The program's path on PATH; empty when it is not there.
inline std::string find(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string d; std::getline(dirs, d, ':');) {
    const fs::path p = fs::path(d.empty() ? "." : d) / name;
    if (::access(p.c_str(), X_OK) == 0) return p.string();
  }
  return {};
}

inline bool required() { return std::getenv("KESTRIN_REQUIRE_CODES") != nullptr; }

// Sets `var` to the program's path, or skips (fails when required) the test.
#define KESTRIN_NEED_CODE(var, name, package)                                                     \
  const std::string var = ::kestrin::codes::find(name);                                           \
  if (var.empty()) {                                                                              \
    if (::kestrin::codes::required()) FAIL() << name << " is not installed (Debian: " << package << ")"; \
    GTEST_SKIP() << name << " is not installed (Debian package " << package << ")";               \
  }

inline proc::Result run(const fs::path& dir, const std::string& program, const std::vector<std::string>& args) {
  ::setenv("OMP_NUM_THREADS", "1", 1);
  proc::Options o;
  o.program = program;
  o.time_limit_seconds = code_time_limit;
  return proc::run(dir, args, o);
}

// The number that follows the first `label` in `text` (blanks and '=' or ':'
// skipped); NaN, with a failure, when the label is not there.
inline double after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  EXPECT_NE(at, std::string::npos) << "no '" << label << "' in the output";
  if (at == std::string::npos) return NAN;
  std::size_t p = at + label.size();
  while (p < text.size() && (text[p] == ' ' || text[p] == '=' || text[p] == ':')) ++p;
  std::string num = text.substr(p, 40);
  for (char& c : num)
    if (c == 'D' || c == 'd') c = 'e';  // NWChem writes some exponents with a D
  return std::stod(num);
}

inline std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

struct Atoms {
  std::vector<std::string> el;
  std::vector<Vec> pos;  // Angstrom
};

// A plain XYZ file: count, comment, then `symbol x y z`.
inline Atoms read_xyz(const std::string& text) {
  std::istringstream in(text);
  std::string l;
  std::getline(in, l);
  const long n = std::stol(l);
  std::getline(in, l);
  Atoms a;
  for (long i = 0; i < n && std::getline(in, l); ++i) {
    const auto w = words(l);
    a.el.push_back(w.at(0));
    a.pos.push_back({std::stod(w.at(1)), std::stod(w.at(2)), std::stod(w.at(3))});
  }
  return a;
}

struct Charges {
  std::vector<double> q;
  std::vector<Vec> pos;  // Angstrom
};

// A point-charge file of `count` then `q x y z [...]` lines in Angstrom
// (ORCA's and xtb's under interface=orca).
inline Charges read_q_first(const std::string& text) {
  std::istringstream in(text);
  std::string l;
  std::getline(in, l);
  const long n = std::stol(l);
  Charges c;
  for (long i = 0; i < n && std::getline(in, l); ++i) {
    const auto w = words(l);
    c.q.push_back(std::stod(w.at(0)));
    c.pos.push_back({std::stod(w.at(1)), std::stod(w.at(2)), std::stod(w.at(3))});
  }
  EXPECT_EQ(static_cast<long>(c.q.size()), n);
  return c;
}

inline double sum(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s += x;
  return s;
}

// dE/dR_j of the charges `c` in the field of atomic charges `qa` at `atoms`
// (Eh/Bohr), plain Coulomb, with positions taken as Angstrom times `unit`
// (1 for Angstrom; 1 / 0.529... when read as if they were Bohr).
inline std::vector<Vec> coulomb_gradient(const Charges& c, const Atoms& atoms, const std::vector<double>& qa,
                                         double unit = 1.0, double soft2 = 0.0) {
  std::vector<Vec> g(c.q.size(), Vec{0, 0, 0});
  for (std::size_t j = 0; j < c.q.size(); ++j)
    for (std::size_t a = 0; a < atoms.pos.size(); ++a) {
      Vec d;
      for (int k = 0; k < 3; ++k) d[k] = (atoms.pos[a][k] - c.pos[j][k] * unit) / bohr_angstrom;
      const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + soft2);
      for (int k = 0; k < 3; ++k) g[j][k] += qa[a] * c.q[j] * d[k] / (r * r * r);
    }
  return g;
}

// The largest difference of two gradients over the largest component of `b`.
inline double relative_gap(const std::vector<Vec>& a, const std::vector<Vec>& b) {
  double gap = 0.0, top = 0.0;
  for (std::size_t j = 0; j < a.size() && j < b.size(); ++j)
    for (int k = 0; k < 3; ++k) {
      gap = std::max(gap, std::fabs(a[j][k] - b[j][k]));
      top = std::max(top, std::fabs(b[j][k]));
    }
  return a.size() == b.size() ? gap / top : INFINITY;
}

// xtb's gradient file of the point charges (pcgrad: `gx gy gz` per charge)
// and its atomic charges (charges: one per atom).
inline std::vector<Vec> read_vectors(const std::string& text) {
  std::istringstream in(text);
  std::vector<Vec> v;
  for (std::string l; std::getline(in, l);) {
    const auto w = words(l);
    if (w.size() == 3) v.push_back({std::stod(w[0]), std::stod(w[1]), std::stod(w[2])});
  }
  return v;
}

inline std::vector<double> read_numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// The external charges psi4 lists after "Charges [a.u.]" (five decimals).
inline std::vector<double> psi4_listed_charges(const std::string& out) {
  std::vector<double> q;
  const std::size_t at = out.find("Charges [a.u.]");
  EXPECT_NE(at, std::string::npos) << "psi4 listed no external charges";
  if (at == std::string::npos) return q;
  std::istringstream in(out.substr(at));
  std::string l;
  std::getline(in, l);  // the title
  std::getline(in, l);  // blank
  std::getline(in, l);  // Z x y z
  while (std::getline(in, l)) {
    const auto w = words(l);
    if (w.size() != 4) break;
    q.push_back(std::stod(w[0]));
  }
  return q;
}

// GFN2 softens each pair as 1/sqrt(r^2 + 1/eta^2) with eta the mean of the
// charge's hardness (99) and the atom shell's (0.2 to 0.8 Eh for the
// elements here): 2e-5 of the nearest charges' gradient, which a shell
// hardness of 0.5 brings below 4e-7 whichever the shell's is.
inline constexpr double gfn2_eta = (99 + 0.5) / 2;
inline constexpr double gfn2_soft2 = 1 / (gfn2_eta * gfn2_eta);

// After `xtb qm.xyz --grad` in `dir` on point-charge file `pc` (Angstrom):
// xtb's gradients on the charges (pcgrad) are the Coulomb gradient of its own
// atomic charges (charges) at the written positions, and far from it were the
// positions read as Bohr.
inline void expect_xtb_read_angstrom(const fs::path& dir, const std::string& pc) {
  const Charges c = read_q_first(proc::read_file(dir / pc));
  const Atoms atoms = read_xyz(proc::read_file(dir / "qm.xyz"));
  const std::vector<double> qa = read_numbers(proc::read_file(dir / "charges"));
  ASSERT_EQ(qa.size(), atoms.el.size());
  const std::vector<Vec> g = read_vectors(proc::read_file(dir / "pcgrad"));
  EXPECT_LT(relative_gap(g, coulomb_gradient(c, atoms, qa, 1.0, gfn2_soft2)), 1e-6);
  EXPECT_GT(relative_gap(g, coulomb_gradient(c, atoms, qa, 1.0 / bohr_angstrom, gfn2_soft2)), 1e-2);
}

// |a - b| within `rel` of |b| (or of 1, for figures near zero).
inline void expect_close(double a, double b, const std::string& what, double rel = 1e-6) {
  EXPECT_LE(std::fabs(a - b), rel * std::max(1.0, std::fabs(b))) << what << ": " << a << " against " << b;
}

}  // namespace kestrin::codes
