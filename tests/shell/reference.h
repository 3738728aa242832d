// An independent reference for the shell search: the plain enumeration of
// every translation near each ion, with its own distance test and its own
// ordering, apart from the production sink. Used by the tests and by the
// search's fuzz target.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "shell/shell.h"
#include "structure/structure.h"

namespace kestrin::reference {

struct Image {
  int64_t t[3];
  int ion;
  double d[3];
  double key;
};

struct Outcome {
  bool affordable = true;  // false: the box is too large to walk
  bool overflow = false;
  std::vector<Image> images;  // in (i1, i2, i3, ion) order
};

// Letter rank times 1e-5 in single precision, widened.
inline double increment(char c) {
  if (c < 'A' || c > 'Z') return 0.0;
  return static_cast<double>(static_cast<float>(c - 'A' + 1) * 1e-5f);
}

// Column k of rc is the reciprocal vector of lattice vector k (column k of
// cell). Each vector is first scaled by a power of two to components of
// about 1, exactly, so that the determinant of a cell of huge vectors does
// not overflow to infinity (which would make every reciprocal vector zero
// and the boxes below far too small); a cell whose scaled determinant still
// vanishes gets infinite or NaN components, and no box.
inline void reciprocal(const double cell[3][3], double rc[3][3]) {
  double a[3][3];  // a[k]: lattice vector k, scaled
  int e[3];
  for (int k = 0; k < 3; ++k) {
    const double big = std::max({std::fabs(cell[0][k]), std::fabs(cell[1][k]), std::fabs(cell[2][k])});
    e[k] = 0;
    if (big > 0 && std::isfinite(big)) std::frexp(big, &e[k]);
    for (int j = 0; j < 3; ++j) a[k][j] = std::ldexp(cell[j][k], -e[k]);
  }
  double w[3][3];  // w[k] = a[k+1] x a[k+2]
  for (int k = 0; k < 3; ++k) {
    const double* u = a[(k + 1) % 3];
    const double* v = a[(k + 2) % 3];
    w[k][0] = u[1] * v[2] - u[2] * v[1];
    w[k][1] = u[2] * v[0] - u[0] * v[2];
    w[k][2] = u[0] * v[1] - u[1] * v[0];
  }
  const double det = a[0][0] * w[0][0] + a[0][1] * w[0][1] + a[0][2] * w[0][2];
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 3; ++j) rc[j][k] = std::ldexp(w[k][j] / det, -e[k]);
  }
}

// The translations walked for one ion.
struct Range {
  int64_t lo[3], hi[3];
};

// Every image within rcut of ion 1 among the translations of each ion's
// range, when the ranges hold at most `most` candidates together.
inline Outcome walk(const Structure& s, double rcut, const std::vector<Range>& ranges, double most) {
  Outcome out;
  const double threshold = static_cast<double>(1e-4f);
  double total = 0;
  for (int i = 1; i <= s.nat; ++i) {
    double size = 1;
    for (int k = 0; k < 3; ++k) {
      const Range& r = ranges[i];
      size *= r.hi[k] >= r.lo[k] ? static_cast<double>(r.hi[k] - r.lo[k] + 1) : 0;
    }
    total += size;
  }
  if (!(total <= most)) {
    out.affordable = false;
    return out;
  }
  for (int i = 1; i <= s.nat; ++i) {
    const Range& r = ranges[i];
    // An empty range on any axis leaves nothing to walk (the outer loops
    // would still count through the others).
    if (r.hi[0] < r.lo[0] || r.hi[1] < r.lo[1] || r.hi[2] < r.lo[2]) continue;
    for (int64_t a = r.lo[0]; a <= r.hi[0]; ++a)
      for (int64_t b = r.lo[1]; b <= r.hi[1]; ++b)
        for (int64_t c = r.lo[2]; c <= r.hi[2]; ++c) {
          const double t[3] = {static_cast<double>(a), static_cast<double>(b), static_cast<double>(c)};
          double d[3];
          for (int j = 0; j < 3; ++j) {
            double x = s.xyz[i][j];
            for (int k = 0; k < 3; ++k) x = x + t[k] * s.cell[j][k];
            d[j] = x - s.xyz[1][j];
          }
          double r2 = d[0] * d[0];
          r2 = r2 + d[1] * d[1];
          r2 = r2 + d[2] * d[2];
          const double dist = std::sqrt(r2);
          if (dist <= rcut && dist > threshold) {
            out.images.push_back({{a, b, c}, i, {d[0], d[1], d[2]}, dist + increment(s.el[i][0])});
          }
        }
  }
  std::sort(out.images.begin(), out.images.end(), [](const Image& x, const Image& y) {
    return std::tie(x.t[0], x.t[1], x.t[2], x.ion) < std::tie(y.t[0], y.t[1], y.t[2], y.ion);
  });
  out.overflow = out.images.size() > static_cast<size_t>(max_ligands);
  return out;
}

// Every image within rcut of ion 1 among the 32-bit translations, walking
// for each ion the box of translations that can bring it within the cutoff
// (from the reciprocal vectors, one step wider on each side), when the
// boxes hold at most `most` candidates together.
inline Outcome enumerate(const Structure& s, double rcut, double most = 4e6) {
  Outcome out;
  double rc[3][3];
  reciprocal(s.cell, rc);
  std::vector<Range> ranges(s.nat + 1);
  for (int i = 1; i <= s.nat; ++i) {
    Range& r = ranges[i];
    for (int k = 0; k < 3; ++k) {
      // Translation k of an image at offset d is b_k . (d - v), v = x_i - x_1.
      double centre = 0, len = 0;
      for (int j = 0; j < 3; ++j) {
        centre -= rc[j][k] * (s.xyz[i][j] - s.xyz[1][j]);
        len += rc[j][k] * rc[j][k];
      }
      const double half = std::sqrt(len) * rcut * (1 + 1e-9) + 2;
      const double lo = std::clamp(std::floor(centre - half), -2147483648.0, 2147483648.0);
      const double hi = std::clamp(std::ceil(centre + half), -2147483649.0, 2147483647.0);
      if (!std::isfinite(lo) || !std::isfinite(hi)) {  // also NaN, which clamp passes on
        out.affordable = false;
        return out;
      }
      r.lo[k] = static_cast<int64_t>(lo);
      r.hi[k] = static_cast<int64_t>(hi);
    }
  }
  return walk(s, rcut, ranges, most);
}

// The same over the printed box |i_k| <= n[k] for every ion: all that a
// cell without a usable frame (a non-finite reciprocal length, say) is
// searched over.
inline Outcome enumerate_box(const Structure& s, double rcut, const int32_t n[3], double most = 4e6) {
  std::vector<Range> ranges(s.nat + 1);
  for (int i = 1; i <= s.nat; ++i)
    for (int k = 0; k < 3; ++k) {
      ranges[i].lo[k] = -static_cast<int64_t>(n[k]);
      ranges[i].hi[k] = n[k];
    }
  return walk(s, rcut, ranges, most);
}

// Empty when the table holds exactly the reference's images, bit for bit
// and in order; otherwise the first difference.
inline std::string compare(const Outcome& want, SearchEnd end, const Ligands& lig) {
  if (want.overflow) return end == SearchEnd::overflow ? "" : "the reference overflows, the search does not";
  if (end != SearchEnd::complete) return "the search did not complete";
  if (lig.nlig != static_cast<int32_t>(want.images.size()))
    return "count " + std::to_string(lig.nlig) + " against " + std::to_string(want.images.size());
  for (int32_t m = 1; m <= lig.nlig; ++m) {
    const Image& w = want.images[m - 1];
    bool same = lig.jnd[m] == w.ion && lig.rr[m] == w.key;
    for (int j = 0; j < 3; ++j) same = same && lig.rq[m][j] == w.d[j];
    if (!same) return "entry " + std::to_string(m) + " differs";
  }
  return "";
}

// Whether image w of the reference lies within rcut only through the
// rounding of its exact test: its offset summed in 113-bit arithmetic
// (every product of a 32-bit step and a component exact) is beyond rcut.
__extension__ typedef __float128 quad;
inline bool only_rounding_brings_in(const Structure& s, const Image& w, double rcut) {
  quad r2 = 0;
  for (int j = 0; j < 3; ++j) {
    quad x = s.xyz[w.ion][j];
    for (int k = 0; k < 3; ++k) x += static_cast<quad>(w.t[k]) * s.cell[j][k];
    x -= s.xyz[1][j];
    r2 += x * x;
  }
  const quad rc = rcut;
  return r2 > rc * rc;
}

// As compare, but the search may leave out images that only rounding brings
// within the cutoff, where that rounding is beyond what it follows (some
// 1e-7 of the distance, room.cpp): every other image, and the order, must
// be the reference's.
inline std::string compare_up_to_rounding(const Outcome& want, SearchEnd end, const Ligands& lig,
                                          const Structure& s, double rcut) {
  if (want.overflow || end != SearchEnd::complete) return compare(want, end, lig);
  std::size_t i = 0;
  for (int32_t m = 1; m <= lig.nlig; ++m, ++i) {
    auto same = [&](const Image& w) {
      bool eq = lig.jnd[m] == w.ion && lig.rr[m] == w.key;
      for (int j = 0; j < 3; ++j) eq = eq && lig.rq[m][j] == w.d[j];
      return eq;
    };
    while (i < want.images.size() && !same(want.images[i]) && only_rounding_brings_in(s, want.images[i], rcut)) ++i;
    if (i == want.images.size() || !same(want.images[i])) return "entry " + std::to_string(m) + " differs";
  }
  for (; i < want.images.size(); ++i)
    if (!only_rounding_brings_in(s, want.images[i], rcut)) return "an image within the cutoff is missing";
  return "";
}

}  // namespace kestrin::reference
