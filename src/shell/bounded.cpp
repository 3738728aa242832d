// The loops of the bounded search: slabs, rows and the candidates of a row.
#include "shell/bounded.h"

#include <algorithm>
#include <cmath>

#include "shell/room.h"

namespace kestrin::shell {

namespace {

// Steps between slabs and rows are rounded to whole numbers of the other
// vectors only below this: past it a step of that many vectors is no
// shorter in any useful way, and would not fit the 32-bit band.
constexpr real whole_limit = 1e12;

}  // namespace

Bounded::Bounded(const Structure& s, const real vec[3][3], double rcut, const Frame& f, real cond, real terms, Sink& sink)
    : f_(f), sink_(sink), cond_(cond), terms_(terms) {
  reach_ = std::isinf(rcut) ? static_cast<real>(rcut) : std::min(static_cast<real>(rcut), finite_reach);
  t_ = sink.threshold;
  // No 32-bit translation is longer than this.
  const real longest = -lowest * (length(vec[0]) + length(vec[1]) + length(vec[2]));
  nlive_ = 0;
  for (int i = 1; i <= s.nat; ++i) {
    IonOffset o;
    if (!ion_offset(s, i, o)) continue;
    Ion& ion = ion_[i];
    for (int j = 0; j < 3; ++j) ion.p[j] = dot(f.e[j], o.v);
    ion.radius = reach_ + o.room(reach_, cond, terms) + tiny;
    ion.err_in = margin_rooms * o.room(t_, cond, terms);
    ion.err_out = margin_rooms * o.room(reach_, cond, terms);
    ion.inner = t_ - ion.err_in;
    ion.off = o.off;
    ion.pos = o.pos;
    live_[nlive_++] = i;
  }
  const real *a = vec[0], *b = vec[1], *c = vec[2];
  len_a_ = length(a);
  len_b_ = length(b);
  len_c_ = length(c);
  // Slabs and rows are compared through the shortest step between them that
  // keeps the other indices whole, a + m b + n c and b + n c: with a badly
  // reduced cell (a nearly a multiple of b) the plain a is far too long to
  // pass over anything.
  auto whole = [](real x) { return std::fabs(x) < whole_limit ? static_cast<int64_t>(std::nearbyint(x)) : int64_t{0}; };
  m1_ = whole(-f.a2 / f.b2);
  n1_ = whole(-(f.a3 + static_cast<real>(m1_) * f.b3) / f.c3);
  n2_ = whole(-f.b3 / f.c3);
  step1_ = combination(a, b, c, m1_, n1_);
  if (!(step1_ < len_a_)) {
    m1_ = n1_ = 0;
    step1_ = len_a_;
  }
  step2_ = combination(b, c, c, n2_, 0);
  if (!(step2_ < len_b_)) {
    n2_ = 0;
    step2_ = len_b_;
  }
  // An ion farther away than the longest translation and its widening
  // never comes near, whatever its rounding.
  int n = 0;
  for (int k = 0; k < nlive_; ++k) {
    const Ion& ion = ion_[live_[k]];
    if (length(ion.p[0], ion.p[1], ion.p[2]) - longest <= ion.radius) live_[n++] = live_[k];
  }
  nlive_ = n;
}

Ended Bounded::run() {
  int n1 = 0;
  for (int k = 0; k < nlive_; ++k) {
    const int i = live_[k];
    const Ion& ion = ion_[i];
    // An ion too far for any 32-bit translation drops out here.
    if (steps((-ion.radius - ion.p[0]) / f_.a1, (ion.radius - ion.p[0]) / f_.a1, span1_[i].lo, span1_[i].hi)) {
      live_[n1++] = i;
    }
  }
  return ended(sweep(live_, n1, span1_, act1_, [&](int64_t x1, const int* ions, int n) {
    sink_.work.steps += n;
    if (!sink_.work.spend(slab_cost * n)) return int64_t{-1};
    real margin = inf();
    const int before = sink_.lig.nlig;
    if (!slab(x1, ions, n, margin)) return int64_t{-1};
    return sink_.lig.nlig == before ? slab_skip(x1, ions, n, margin) : int64_t{0};
  }));
}

real Bounded::slab_radius(const Ion& ion, real r1) const {
  const real x2 = std::min((ion.radius + std::fabs(ion.p[1] + r1 * f_.a2)) / f_.b2 + 1, -lowest);
  const real x3 = std::min((ion.radius + std::fabs(ion.p[2] + r1 * f_.a3) + std::fabs(f_.b3) * x2) / f_.c3 + 1, -lowest);
  const real terms = std::fabs(r1) * len_a_ + x2 * len_b_ + x3 * len_c_;
  if (!(terms < terms_)) return ion.radius;  // also NaN
  return std::min(ion.radius, reach_ + rounding_room(reach_, cond_, terms, ion.off, ion.pos) + tiny);
}

bool Bounded::slab(int64_t x1, const int* ions1, int c1, real& margin) {
  const real r1 = static_cast<real>(x1);
  int n2 = 0;
  for (int k = 0; k < c1; ++k) {
    const int i = ions1[k];
    const Ion& ion = ion_[i];
    const real w = chord(slab_radius(ion, r1), d1(i, r1));
    const real base = ion.p[1] + r1 * f_.a2;
    Span& sp = span2_[i];
    if (w < 0 || !steps((-w - base) / f_.b2, (w - base) / f_.b2, sp.lo, sp.hi)) {
      // The slab misses the sphere, or every 32-bit row lies a step or
      // more short of the chord.
      margin = std::min(margin, gap(ion, slab_floor(i, r1)));
      continue;
    }
    // The rows past either end of the span.
    if (sp.lo > min32) margin = std::min(margin, gap(ion, slab_floor(i, r1, lowest, static_cast<real>(sp.lo - 1))));
    if (sp.hi < max32) margin = std::min(margin, gap(ion, slab_floor(i, r1, static_cast<real>(sp.hi + 1), highest)));
    rem2_[i] = w;
    list2_[n2++] = i;
  }
  return sweep(list2_, n2, span2_, act2_, [&](int64_t x2, const int* ions, int n) {
    sink_.work.steps += n;
    if (!sink_.work.spend(row_cost * n)) return int64_t{-1};
    real row_margin = inf();
    const int before = sink_.lig.nlig;
    if (!row(x1, x2, ions, n, row_margin)) return int64_t{-1};
    if (sink_.lig.nlig != before) {
      margin = 0;
      return int64_t{0};
    }
    const int64_t k = row_skip(x1, x2, ions, n, row_margin);
    // The rows passed over keep at least half the margin.
    margin = std::min(margin, k > 0 ? row_margin / 2 : row_margin);
    return std::max(k, rows_apart(x1, x2, ions, n, margin));
  });
}

bool Bounded::row(int64_t x1, int64_t x2, const int* ions2, int c2, real& margin) {
  const real r1 = static_cast<real>(x1), r2 = static_cast<real>(x2);
  int n3 = 0;
  for (int k = 0; k < c2; ++k) {
    const int i = ions2[k];
    const Ion& ion = ion_[i];
    const real a = d1(i, r1), b = d2(i, r1, r2);
    const real w = chord(rem2_[i], b);
    const real base = ion.p[2] + r1 * f_.a3 + r2 * f_.b3;
    Span& sp = span3_[i];
    if (w < 0 || !steps((-w - base) / f_.c3, (w - base) / f_.c3, sp.lo, sp.hi)) {
      margin = std::min(margin, gap(ion, row_floor(i, r1, r2)));
      continue;
    }
    // The candidates past either end of the span.
    if (sp.lo > min32) margin = std::min(margin, gap(ion, row_floor(i, r1, r2, lowest, static_cast<real>(sp.lo - 1))));
    if (sp.hi < max32) margin = std::min(margin, gap(ion, row_floor(i, r1, r2, static_cast<real>(sp.hi + 1), highest)));
    sp.hole_lo = 1;
    sp.hole_hi = 0;
    const real h = chord(ion.inner, length(a, b, 0));
    real lo, hi;
    if (h > 0 && steps_within(h, base, f_.c3, lowest, highest, lo, hi)) {
      sp.hole_lo = static_cast<int64_t>(lo);
      sp.hole_hi = static_cast<int64_t>(hi);
      const real far = std::max(length(a, b, d3(i, r1, r2, lo)), length(a, b, d3(i, r1, r2, hi)));
      margin = std::min(margin, gap(ion, far));
    }
    list3_[n3++] = i;
  }
  return sweep(list3_, n3, span3_, act3_, [&](int64_t x3, const int* ions, int n) {
    const real r3 = static_cast<real>(x3);
    for (int k = 0; k < n; ++k) {
      const int i = ions[k];
      const int before = sink_.lig.nlig;
      if (!sink_.visit(x1, x2, x3, i)) return int64_t{-1};
      if (sink_.lig.nlig == before && margin > 0) {
        margin = std::min(margin, gap(ion_[i], length(d1(i, r1), d2(i, r1, r2), d3(i, r1, r2, r3))));
      }
    }
    return int64_t{0};
  });
}

}  // namespace kestrin::shell
