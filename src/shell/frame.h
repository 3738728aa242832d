// The triangular frame of a cell and the sweep over the steps of one loop,
// shared by the bounded and the reduced searches.
//
// The lattice is put in a triangular frame: e3 along c, e2 in the plane of b
// and c, e1 normal to both. In it an image's offset is
//   d1 = p1 + x1 a1
//   d2 = p2 + x1 a2 + x2 b2
//   d3 = p3 + x1 a3 + x2 b3 + x3 c3
// so |d| <= R bounds x1 alone, then x2 for each x1, then x3 for each (x1, x2).
// The bounds use a radius widened well past every rounding error of the
// frame and of the exact test, plus one step on each side; the exact test
// then decides every candidate left.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "shell/numeric.h"

namespace kestrin::shell {

struct Frame {
  real e[3][3];  // rows e1, e2, e3
  real a1, a2, a3, b2, b3, c3;
};

// The frame of lattice vectors vec[k] (a, b, c); `cond` gets how far a and
// b lean into the planes below them, the factor by which the terms of an
// offset can outgrow the offset itself (infinite for a flat frame). False
// when c is zero or a length is not finite.
bool make_frame(const real vec[3][3], Frame& f, real& cond);

// Integer steps x with lo <= x <= hi, one step wider, clipped to 32 bits.
bool steps(real lo, real hi, int64_t& ilo, int64_t& ihi);

// The steps x of a row, at base + x c3 along it, that lie within h of the
// foot of the centre with a step to spare on either side, held to lo..hi:
// the run of candidates surely inside the threshold when h is the chord of
// the threshold narrowed. False when there are none.
inline bool steps_within(real h, real base, real c3, real lo, real hi, real& a, real& b) {
  a = std::max(std::ceil((-h - base) / c3) + 1, lo);
  b = std::min(std::floor((h - base) / c3) - 1, hi);
  return a <= b;
}

// The steps to visit: lo..hi without the hole, where every candidate lies
// surely inside the lower threshold.
struct Span {
  int64_t lo, hi;
  int64_t hole_lo = 1, hole_hi = 0;  // empty

  bool holds(int64_t x) const { return lo <= x && x <= hi && !(hole_lo <= x && x <= hole_hi); }
  // The first step after x that the span holds, or none.
  int64_t after(int64_t x) const {
    int64_t y = x < lo ? lo : x + 1;
    if (hole_lo <= y && y <= hole_hi) y = hole_hi + 1;
    return y <= hi ? y : std::numeric_limits<int64_t>::max();
  }
};

// Walks the integers held by the spans of the listed ions in ascending
// order, handing each one the ions whose span holds it (in ion order), and
// the next step at which a span starts that does not hold this one. The
// visit returns how many further steps are surely empty for the ions it was
// given, or -1 to stop; the walk never passes over the start of a span.
template <class Visit>
bool sweep(const int* ions, int count, const Span* span, int* active, Visit&& visit) {
  constexpr int64_t none = std::numeric_limits<int64_t>::max();
  int64_t x = none;
  for (int k = 0; k < count; ++k) {
    const Span& sp = span[ions[k]];
    x = std::min(x, sp.holds(sp.lo) ? sp.lo : sp.after(sp.lo));
  }
  while (x != none) {
    int n = 0;
    int64_t entry = none;
    for (int k = 0; k < count; ++k) {
      const Span& sp = span[ions[k]];
      if (sp.holds(x)) {
        active[n++] = ions[k];
      } else if (sp.lo > x) {
        entry = std::min(entry, sp.lo);
      }
    }
    int64_t skip = 0;
    if (n > 0) {
      skip = visit(x, active, n);
      if (skip < 0) return false;
      if (entry != none) skip = std::min(skip, entry - x - 1);
    }
    int64_t next = none;
    for (int k = 0; k < count; ++k) next = std::min(next, span[ions[k]].after(x + skip));
    x = next;
  }
  return true;
}

}  // namespace kestrin::shell
