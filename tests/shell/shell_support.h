// Small builders and comparisons shared by the neighbour-shell tests.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "shell/shell.h"
#include "structure/structure.h"

namespace kestrin::shell_test {

using Vec = std::array<double, 3>;

// cell[j][i] is component j of lattice vector i.
inline void set_cell(double cell[3][3], const Vec& a, const Vec& b, const Vec& c) {
  for (int j = 0; j < 3; ++j) {
    cell[j][0] = a[j];
    cell[j][1] = b[j];
    cell[j][2] = c[j];
  }
}

inline Vec column(const double m[3][3], int i) { return {m[0][i], m[1][i], m[2][i]}; }

// The structure is too big for the stack; value-initialisation zeroes it.
inline std::unique_ptr<Structure> new_structure() {
  auto s = std::make_unique<Structure>();
  for (auto& el : s->el) el[0] = el[1] = ' ';
  return s;
}

inline void add_ion(Structure& s, const char* el, double x, double y, double z, double q = 0.0) {
  const int32_t i = ++s.nat;
  s.el[i][0] = el[0];
  s.el[i][1] = el[0] != '\0' ? el[1] : ' ';
  s.xyz[i][0] = x;
  s.xyz[i][1] = y;
  s.xyz[i][2] = z;
  s.q[i] = q;
}

inline std::unique_ptr<Ligands> new_ligands() { return std::make_unique<Ligands>(); }

inline uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }

inline std::string fmt(double x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", x);
  return buf;
}

inline std::string fmt_vec(const Vec& v) {
  char buf[120];
  std::snprintf(buf, sizeof buf, "(%.17g, %.17g, %.17g)", v[0], v[1], v[2]);
  return buf;
}

inline std::string describe_input(const Structure& s, double rcut) {
  std::string out = "cell a=" + fmt_vec(column(s.cell, 0)) + " b=" + fmt_vec(column(s.cell, 1)) +
                    " c=" + fmt_vec(column(s.cell, 2)) + "\n  rcut=" + fmt(rcut) + " nat=" +
                    std::to_string(s.nat) + "\n";
  for (int32_t i = 1; i <= s.nat; ++i) {
    out += "  ion " + std::to_string(i) + " '" + std::string(s.el[i], 2) + "' " +
           fmt_vec({s.xyz[i][0], s.xyz[i][1], s.xyz[i][2]}) + " q=" + fmt(s.q[i]) + "\n";
  }
  return out;
}

// The lattice translation that produced entry m, recovered through the
// reciprocal vectors (for messages only).
inline std::string translation_of(const Structure& s, const Ligands& lig, int32_t m) {
  double rcell[3][3];
  recip(s.cell, rcell);
  const int32_t i = lig.jnd[m];
  if (i < 1 || i > s.nat) return "(?)";
  std::string out = "(";
  for (int k = 0; k < 3; ++k) {
    double f = 0.0;
    for (int j = 0; j < 3; ++j) f += rcell[j][k] * (lig.rq[m][j] - (s.xyz[i][j] - s.xyz[1][j]));
    out += (k ? ", " : "") + fmt(std::round(f));
  }
  return out + ")";
}

inline std::string describe_entry(const Structure& s, const Ligands& lig, int32_t m) {
  return "offset " + fmt_vec({lig.rq[m][0], lig.rq[m][1], lig.rq[m][2]}) + " q=" + fmt(lig.rq[m][3]) +
         " key=" + fmt(lig.rr[m]) + " ion=" + std::to_string(lig.jnd[m]) + " translation~" +
         translation_of(s, lig, m);
}

// Empty when both searches agree bit for bit: result, count and every stored
// entry in order. Otherwise the first difference. When both overflow, the
// entries left behind are of no use and are not compared.
inline std::string first_difference(const Structure& s, bool ok_a, const Ligands& a, const char* name_a,
                                    bool ok_b, const Ligands& b, const char* name_b) {
  std::string out;
  if (!ok_a && !ok_b) return out;
  if (ok_a != ok_b) {
    out += std::string("result ") + name_a + "=" + (ok_a ? "true" : "false") + " " + name_b + "=" +
           (ok_b ? "true" : "false") + "; ";
  }
  if (a.nlig != b.nlig) {
    out += std::string("nlig ") + name_a + "=" + std::to_string(a.nlig) + " " + name_b + "=" +
           std::to_string(b.nlig) + "; ";
  }
  const int32_t n = std::min(std::min(a.nlig, b.nlig), max_ligands);
  for (int32_t m = 1; m <= n; ++m) {
    bool same = a.jnd[m] == b.jnd[m] && bits(a.rr[m]) == bits(b.rr[m]);
    for (int k = 0; k < 4; ++k) same = same && bits(a.rq[m][k]) == bits(b.rq[m][k]);
    if (!same) {
      out += "first differing entry " + std::to_string(m) + ":\n    " + name_a + ": " + describe_entry(s, a, m) +
             "\n    " + name_b + ": " + describe_entry(s, b, m);
      return out;
    }
  }
  if (!out.empty() && a.nlig != b.nlig) {
    const Ligands& longer = a.nlig > b.nlig ? a : b;
    if (n + 1 <= std::min(longer.nlig, max_ligands)) {
      out += "first extra entry " + std::to_string(n + 1) + " in " + (a.nlig > b.nlig ? name_a : name_b) + ": " +
             describe_entry(s, longer, n + 1);
    }
  }
  return out;
}

// The offset of one image from ion 1 and its distance, by the documented
// arithmetic.
inline double image_offset(const Structure& s, int32_t i, int64_t i1, int64_t i2, int64_t i3, double d[3]) {
  const double t1 = static_cast<double>(i1), t2 = static_cast<double>(i2), t3 = static_cast<double>(i3);
  for (int j = 0; j < 3; ++j) {
    double v = s.xyz[i][j] + t1 * s.cell[j][0];
    v = v + t2 * s.cell[j][1];
    v = v + t3 * s.cell[j][2];
    d[j] = v - s.xyz[1][j];
  }
  return std::sqrt((d[0] * d[0] + d[1] * d[1]) + d[2] * d[2]);
}

// Reference enumeration over an arbitrary box lo[k] <= i_k <= hi[k] with wide
// counters, in the documented order and arithmetic. Returns false on the
// 50001st qualifying image.
inline bool enumerate_range(const Structure& s, double rcut, const int64_t lo[3], const int64_t hi[3],
                            Ligands& lig) {
  lig.nlig = 0;
  const double thr = static_cast<double>(1.0e-4f);
  for (int64_t i1 = lo[0]; i1 <= hi[0]; ++i1) {
    for (int64_t i2 = lo[1]; i2 <= hi[1]; ++i2) {
      for (int64_t i3 = lo[2]; i3 <= hi[2]; ++i3) {
        for (int32_t i = 1; i <= s.nat; ++i) {
          double d[3];
          const double r = image_offset(s, i, i1, i2, i3, d);
          if (!(r <= rcut && r > thr)) continue;
          if (lig.nlig == max_ligands) return false;
          const int32_t m = ++lig.nlig;
          for (int j = 0; j < 3; ++j) lig.rq[m][j] = d[j];
          lig.rq[m][3] = s.q[i];
          lig.rr[m] = r + tie_increment(s.el[i]);
          lig.jnd[m] = i;
        }
      }
    }
  }
  return true;
}

// Reproducible draws: only the raw engine output is used, so the cases do not
// depend on the library's distributions.
class Rng {
 public:
  explicit Rng(uint64_t seed) : engine_(seed) {}
  double unit() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
  int below(int n) { return static_cast<int>(engine_() % static_cast<uint64_t>(n)); }
  bool chance(double p) { return unit() < p; }

 private:
  std::mt19937_64 engine_;
};

}  // namespace kestrin::shell_test
