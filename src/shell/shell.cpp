#include "shell/shell.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "structure/structure.h"
#include "textio/line_reader.h"
#include "textio/record_writer.h"
#include "textio/terminate.h"

namespace kestrin {

namespace {

constexpr char abc[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int64_t min32 = std::numeric_limits<int32_t>::min(), max32 = std::numeric_limits<int32_t>::max();

// Rounds half away from zero to 64 bits, keeps the low 32 bits, adds 1 wrapping.
int32_t image_range(double p) {
  int64_t r;
  if (!std::isfinite(p) || std::fabs(p) >= 9223372036854775808.0) {
    r = std::numeric_limits<int64_t>::min();
  } else {
    r = std::llround(p);
  }
  uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(r));
  return static_cast<int32_t>(low + 1u);
}

// ---- rotation --------------------------------------------------------------
//
// Which rows of a slab come near the centre is a rotation: each row moves
// the points of its line by b3 along c, modulo c3. Where the rows are far
// apart along c and close across it, margins pass over few rows at a time;
// the first row whose line comes near is found directly instead, by
// Euclid's algorithm on the rotation scaled to integers.

__extension__ typedef __int128 wide;

wide first_wide(wide a, wide b, wide m, wide lo, wide hi);

// Least x >= 1 with (a x) mod m in [lo, hi], 1 <= lo <= hi < m; -1 if none.
wide first_multiple(wide a, wide m, wide lo, wide hi) {
  if (a == 0) return -1;
  // Turning the circle over keeps a <= m / 2, so m halves at each level.
  if (2 * a > m) return first_multiple(m - a, m, m - hi, m - lo);
  const wide x = (lo + a - 1) / a;
  if (a * x <= hi) return x;
  // Otherwise a x lands in [lo + m y, hi + m y] for the least y >= 1 that
  // leaves room for a multiple of a: (-(lo + m y)) mod a <= hi - lo.
  const wide step = (a - m % a) % a;
  const wide start = ((a - lo % a) % a + step) % a;
  const wide y = first_wide(step, start, a, 0, hi - lo);
  if (y < 0) return -1;
  return (lo + m * (y + 1) + a - 1) / a;
}

wide first_wide(wide a, wide b, wide m, wide lo, wide hi) {
  if (lo <= b && b <= hi) return 0;
  // b lies outside [lo, hi], so the shifted target does not wrap past 0.
  return first_multiple(a, m, ((lo - b) % m + m) % m, ((hi - b) % m + m) % m);
}

// The ligand table as the search fills it.
struct Sink {
  const Structure& s;
  double rcut;
  double threshold;
  Ligands& lig;
  Work& work;
  // When set, candidates come as steps of a reduced basis: u[k][j] is the
  // coefficient of cell vector k in reduced vector j.
  const int64_t (*u)[3] = nullptr;

  // The exact test on one candidate; false once the table would overflow or
  // the budget is spent.
  bool visit(int64_t i1, int64_t i2, int64_t i3, int i) {
    if (!work.spend(test_cost)) return false;
    if (u) {
      const wide y[3] = {i1, i2, i3};
      wide x[3];
      for (int k = 0; k < 3; ++k) x[k] = u[k][0] * y[0] + u[k][1] * y[1] + u[k][2] * y[2];
      // The reduced search keeps to 32-bit translations; this only guards.
      if (std::max({x[0], x[1], x[2]}) > max32 || std::min({x[0], x[1], x[2]}) < min32) return true;
      i1 = static_cast<int64_t>(x[0]);
      i2 = static_cast<int64_t>(x[1]);
      i3 = static_cast<int64_t>(x[2]);
    }
    const double f1 = static_cast<double>(i1), f2 = static_cast<double>(i2), f3 = static_cast<double>(i3);
    const double dx = (((s.xyz[i][0] + f1 * s.cell[0][0]) + f2 * s.cell[0][1]) + f3 * s.cell[0][2]) - s.xyz[1][0];
    const double dy = (((s.xyz[i][1] + f1 * s.cell[1][0]) + f2 * s.cell[1][1]) + f3 * s.cell[1][2]) - s.xyz[1][1];
    const double dz = (((s.xyz[i][2] + f1 * s.cell[2][0]) + f2 * s.cell[2][1]) + f3 * s.cell[2][2]) - s.xyz[1][2];
    const double r = std::sqrt((dx * dx + dy * dy) + dz * dz);
    if (!(r <= rcut && r > threshold)) return true;
    if (lig.nlig == max_ligands) return false;
    const int32_t m = ++lig.nlig;
    lig.rq[m][0] = dx;
    lig.rq[m][1] = dy;
    lig.rq[m][2] = dz;
    lig.rq[m][3] = s.q[i];
    lig.rr[m] = r + tie_increment(s.el[i]);
    lig.jnd[m] = i;
    lig.at[m][0] = static_cast<int32_t>(i1);
    lig.at[m][1] = static_cast<int32_t>(i2);
    lig.at[m][2] = static_cast<int32_t>(i3);
    return true;
  }
};

// Room for every rounding error of the exact test and of the frame near a
// distance `limit`, for an ion `off` from ion 1 with positions of sizes
// adding up to `pos`: the terms of an offset outgrow it by as much as a and
// b lean into the planes below them (`cond`, but never past the bound
// `terms`), and the positions add their own rounding. Each component of the
// exact test rounds at most seven times, each time by at most 2^-53 of what
// it sums, so the distance moves by less than 1.4e-15 of that: 2e-15 of the
// positions and 4e-15 of the bound on the terms leave room. It is followed
// up to 1e-7 of the distance only: beyond that (positions some 1e8 times the
// cutoff from the origin, or terms that cancel to one part in 1e8) rounding
// alone decides, and following it would mean walking every 32-bit
// translation.
long double rounding_room(long double limit, long double cond, long double terms, long double off, long double pos) {
  const long double lean = 4e-15L * std::min(cond * (limit + off), terms + limit + off);
  const long double own = 2e-15L * (limit + pos + off);
  return std::min(lean + own, 1e-7L * (limit + off));
}

// ---- bounded search --------------------------------------------------------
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

using real = long double;

struct Frame {
  real e[3][3];  // rows e1, e2, e3
  real a1, a2, a3, b2, b3, c3;
};

real dot(const real* u, const real* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

void cross(const real* u, const real* v, real* w) {
  w[0] = u[1] * v[2] - u[2] * v[1];
  w[1] = u[2] * v[0] - u[0] * v[2];
  w[2] = u[0] * v[1] - u[1] * v[0];
}

// Ion i's offset v from ion 1, and the sizes of their positions added up;
// false when either position is not finite.
bool offset(const Structure& s, int i, real v[3], real& pos) {
  bool finite = true;
  pos = 0;
  for (int j = 0; j < 3; ++j) {
    v[j] = static_cast<real>(s.xyz[i][j]) - static_cast<real>(s.xyz[1][j]);
    finite = finite && std::isfinite(s.xyz[i][j]) && std::isfinite(s.xyz[1][j]);
    pos += std::fabs(static_cast<real>(s.xyz[i][j])) + std::fabs(static_cast<real>(s.xyz[1][j]));
  }
  return finite;
}

// vec[k] is lattice vector k (a, b, c).
bool make_frame(const real vec[3][3], Frame& f, real& cond) {
  const real *a = vec[0], *b = vec[1], *c = vec[2];
  real lc = std::sqrt(dot(c, c));
  if (!(lc > 0) || !std::isfinite(lc)) return false;
  real* e3 = f.e[2];
  for (int j = 0; j < 3; ++j) e3[j] = c[j] / lc;
  real bp[3];
  real t = dot(b, e3);
  for (int j = 0; j < 3; ++j) bp[j] = b[j] - t * e3[j];
  real lb = std::sqrt(dot(bp, bp));
  if (!std::isfinite(lb)) return false;
  real* e2 = f.e[1];
  if (lb > 0) {
    for (int j = 0; j < 3; ++j) e2[j] = bp[j] / lb;
  } else {
    // b lies along c: any direction across c will do, and b2 = 0 leaves
    // every row open in the search.
    const int k = std::fabs(e3[0]) < std::fabs(e3[1]) ? (std::fabs(e3[0]) < std::fabs(e3[2]) ? 0 : 2)
                                                      : (std::fabs(e3[1]) < std::fabs(e3[2]) ? 1 : 2);
    real axis[3] = {0, 0, 0};
    axis[k] = 1;
    const real t2 = dot(axis, e3);
    for (int j = 0; j < 3; ++j) e2[j] = axis[j] - t2 * e3[j];
    const real n2 = std::sqrt(dot(e2, e2));
    for (int j = 0; j < 3; ++j) e2[j] /= n2;
  }
  real ap[3];
  t = dot(a, e3);
  for (int j = 0; j < 3; ++j) ap[j] = a[j] - t * e3[j];
  t = dot(ap, e2);
  for (int j = 0; j < 3; ++j) ap[j] -= t * e2[j];
  real la = std::sqrt(dot(ap, ap));
  if (!std::isfinite(la)) return false;
  // e1 completes the frame; a1 = 0 (a in the plane of b and c) leaves every
  // slab open in the search.
  real* e1 = f.e[0];
  cross(e2, e3, e1);
  if (la > 0) {
    for (int j = 0; j < 3; ++j) e1[j] = ap[j] / la;
  }
  f.a1 = la;
  f.a2 = dot(a, e2);
  f.a3 = dot(a, e3);
  f.b2 = lb;
  f.b3 = dot(b, e3);
  f.c3 = lc;
  // How far a and b lean into the planes below them: the factor by which
  // the terms of an offset can outgrow the offset itself.
  cond = std::max(std::sqrt(dot(a, a)) / la, std::sqrt(dot(b, b)) / lb);  // infinite for a flat frame
  return true;
}

constexpr real lowest = static_cast<real>(std::numeric_limits<int32_t>::min());
constexpr real highest = static_cast<real>(std::numeric_limits<int32_t>::max());

// Integer steps x with lo <= x <= hi, one step wider, clipped to 32 bits.
bool steps(real lo, real hi, int64_t& ilo, int64_t& ihi) {
  if (!(lo <= hi)) return false;  // also NaN
  lo = std::floor(lo) - 1;
  hi = std::ceil(hi) + 1;
  if (hi < lowest || lo > highest) return false;
  ilo = static_cast<int64_t>(std::max(lo, lowest));
  ihi = static_cast<int64_t>(std::min(hi, highest));
  return true;
}

// Half-width of the chord that a sphere of radius r leaves at distance d.
real chord(real r, real d) {
  d = std::fabs(d);
  if (!(d <= r)) return -1;
  return std::sqrt((r - d) * (r + d));
}

real length(real x, real y, real z) { return std::sqrt(x * x + y * y + z * z); }
real length(const real* v) { return length(v[0], v[1], v[2]); }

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

// The bounded search. Each loop runs over the steps whose candidates can
// reach the cutoff; the innermost one also leaves out the run of candidates
// surely inside the lower threshold. When a whole row or slab yields no
// ligand, every candidate in it missed both limits by some margin; moving it
// by fewer lattice steps than half that margin allows cannot make it
// qualify, so those rows or slabs are passed over at once. Without that, a
// lattice vector far shorter than the threshold would make the search walk
// all 2^32 steps of a loop.
class Bounded {
 public:
  // The search runs over the steps of the lattice vectors `vec` with frame
  // `f`; `cond` and `terms` describe the cell of the exact test (see
  // widening).
  Bounded(const Structure& s, const real vec[3][3], double rcut, const Frame& f, real cond, real terms, Sink& sink)
      : f_(f), sink_(sink), cond_(cond), terms_(terms) {
    // Beyond this a squared component overflows and no distance is finite.
    reach_ = std::isinf(rcut) ? static_cast<real>(rcut) : std::min(static_cast<real>(rcut), real(1.35e154));
    t_ = sink.threshold;
    // No 32-bit translation is longer than this.
    const real longest = -lowest * (length(vec[0]) + length(vec[1]) + length(vec[2]));
    nlive_ = 0;
    for (int i = 1; i <= s.nat; ++i) {
      real v[3], pos;
      if (!offset(s, i, v, pos)) continue;  // never qualifies under a finite cutoff
      Ion& ion = ion_[i];
      for (int j = 0; j < 3; ++j) ion.p[j] = dot(f.e[j], v);
      const real off = std::sqrt(dot(v, v));
      auto widening = [&](real limit) { return rounding_room(limit, cond, terms, off, pos); };
      ion.radius = reach_ + widening(reach_) + real(1e-300);
      ion.err_in = 4 * widening(t_);
      ion.err_out = 4 * widening(reach_);
      ion.inner = t_ - ion.err_in;
      ion.off = off;
      ion.pos = pos;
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
    auto whole = [](real x) { return std::fabs(x) < real(1e12) ? static_cast<int64_t>(std::nearbyint(x)) : int64_t{0}; };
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

  // Whether more images than the table holds surely qualify, counted over
  // the slabs and rows nearest each ion first, within a budget of rows: only
  // steps well inside the cutoff and well outside the threshold count. An
  // overflow is then settled without walking the rounding shell of a vast
  // sphere, where every candidate needs its exact test.
  bool surely_overflows() const {
    constexpr int64_t budget = 4096;
    int64_t count = 0, rows = 0;
    // Zig-zag from step c: c, c + 1, c - 1, c + 2, ... while `more` finds
    // steps on either side.
    auto around = [](real centre, auto&& more) {
      if (!(std::fabs(centre) < highest)) return;
      const int64_t c = static_cast<int64_t>(std::nearbyint(centre));
      for (int64_t k = 0; k <= max32; ++k) {
        bool any = false;
        for (const int64_t x : {c + k, c - k}) {
          if (x < min32 || x > max32) continue;
          const int r = more(x);
          if (r < 0) return;
          any = any || r > 0;
          if (k == 0) break;
        }
        if (!any) return;
      }
    };
    bool done = false;
    for (int q = 0; q < nlive_ && !done; ++q) {
      const Ion& ion = ion_[live_[q]];
      const real in = reach_ - ion.err_out, out = t_ + ion.err_in;
      if (!(in > out) || !(f_.b2 > 0)) continue;
      around(-ion.p[0] / f_.a1, [&](int64_t x1) {
        if (done || ++rows > budget) return -1;
        sink_.work.spend(row_cost);
        const real r1 = static_cast<real>(x1), d1 = d1_of(ion, r1);
        const real w = chord(in, d1);
        if (w < 0) return 0;
        const real base2 = ion.p[1] + r1 * f_.a2;
        around(-base2 / f_.b2, [&](int64_t x2) {
          if (done || ++rows > budget) return -1;
          sink_.work.spend(row_cost);
          const real r2 = static_cast<real>(x2), d2 = base2 + r2 * f_.b2;
          const real w3 = chord(w, d2);
          if (w3 < 0) return 0;
          const real base3 = ion.p[2] + r1 * f_.a3 + r2 * f_.b3;
          const real lo = std::max(std::ceil((-w3 - base3) / f_.c3) + 1, lowest);
          const real hi = std::min(std::floor((w3 - base3) / f_.c3) - 1, highest);
          if (!(lo <= hi)) return 1;
          real n = hi - lo + 1;
          const real h = chord(out, length(d1, d2, 0));
          if (h >= 0) {
            const real a = std::max(std::floor((-h - base3) / f_.c3) - 1, lo), b = std::min(std::ceil((h - base3) / f_.c3) + 1, hi);
            if (a <= b) n -= b - a + 1;
          }
          count += static_cast<int64_t>(n);
          done = count > max_ligands;
          return 1;
        });
        return 1;
      });
    }
    return done;
  }

  bool run() {
    int n1 = 0;
    for (int k = 0; k < nlive_; ++k) {
      const int i = live_[k];
      const Ion& ion = ion_[i];
      // An ion too far for any 32-bit translation drops out here.
      if (steps((-ion.radius - ion.p[0]) / f_.a1, (ion.radius - ion.p[0]) / f_.a1, span1_[i].lo, span1_[i].hi)) {
        live_[n1++] = i;
      }
    }
    return sweep(live_, n1, span1_, act1_, [&](int64_t x1, const int* ions, int n) {
      if (!sink_.work.spend(slab_cost * n)) return int64_t{-1};
      real margin = inf();
      const int before = sink_.lig.nlig;
      if (!slab(x1, ions, n, margin)) return int64_t{-1};
      return sink_.lig.nlig == before ? slab_skip(x1, ions, n, margin) : int64_t{0};
    });
  }

 private:
  struct Ion {
    real p[3];       // offset from ion 1 in the frame
    real radius;     // the cutoff, widened
    real inner;      // the threshold, narrowed
    real err_in, err_out;
    real off, pos;   // its distance from ion 1 and the sizes of their positions
  };

  static real inf() { return std::numeric_limits<real>::infinity(); }

  real outer_gap(const Ion& ion, real dist) const {
    return std::isinf(reach_) ? inf() : std::max(real(0), dist - reach_ - ion.err_out);
  }

  // How far a candidate at this distance is from qualifying (0: it may).
  real gap(const Ion& ion, real dist) const {
    if (dist <= t_) return std::max(real(0), t_ - dist - ion.err_in);
    if (dist > reach_) return outer_gap(ion, dist);
    return 0;
  }

  // Steps of a vector of length len that a margin lets pass over.
  static int64_t skip(real margin, real len) {
    if (!(margin > 0)) return 0;
    const real k = std::floor(margin / (2 * len));
    return k >= real(8e9) ? int64_t{8000000000} : static_cast<int64_t>(k);
  }

  // Length of u + m v + n w, rounded up past its rounding error.
  static real combination(const real* u, const real* v, const real* w, int64_t m, int64_t n) {
    const real rm = static_cast<real>(m), rn = static_cast<real>(n);
    real r[3];
    real size = 0;
    for (int j = 0; j < 3; ++j) {
      r[j] = u[j] + rm * v[j] + rn * w[j];
      size += std::fabs(u[j]) + std::fabs(rm * v[j]) + std::fabs(rn * w[j]);
    }
    return std::sqrt(dot(r, r)) + size * real(1e-17);
  }

  // A slab passed over is read through this one with its other indices moved
  // by (m, n) per step. Those indices must be 32-bit wherever a candidate
  // can lie: they stay within a band around this slab's rows that widens by
  // the rounding of m and n per step, and the skip through the shorter step
  // is halved until the band fits. The plain step a needs no such care; the
  // longer skip of the two is taken.
  int64_t slab_skip(int64_t x1, const int* ions, int n, real margin) const {
    const int64_t plain = skip(margin, len_a_);
    if (m1_ == 0 && n1_ == 0) return plain;
    const real r1 = static_cast<real>(x1);
    const real drift2 = std::fabs(f_.a2 / f_.b2 + static_cast<real>(m1_));
    const real drift3 = std::fabs((f_.a3 + static_cast<real>(m1_) * f_.b3) / f_.c3 + static_cast<real>(n1_));
    for (int64_t k = skip(margin, step1_); k > plain; k /= 2) {
      const real rk = static_cast<real>(k);
      bool fits = true;
      for (int q = 0; q < n && fits; ++q) {
        const Ion& ion = ion_[ions[q]];
        const real reach = ion.radius + rk * step1_;
        const real c2 = -(ion.p[1] + r1 * f_.a2) / f_.b2;
        const real h2 = rk * drift2 + reach / f_.b2 + 2;
        const real c3 = -(ion.p[2] + r1 * f_.a3 + c2 * f_.b3) / f_.c3;
        const real h3 = (std::fabs(f_.b3) * h2 + reach) / f_.c3 + rk * drift3 + 2;
        fits = std::fabs(c2) + h2 <= highest && std::fabs(c3) + h3 <= highest;
      }
      if (fits) return k;
    }
    return plain;
  }

  int64_t row_skip(int64_t x1, int64_t x2, const int* ions, int n, real margin) const {
    const int64_t plain = skip(margin, len_b_);
    if (n2_ == 0) return plain;
    const real r1 = static_cast<real>(x1), r2 = static_cast<real>(x2);
    const real drift3 = std::fabs(f_.b3 / f_.c3 + static_cast<real>(n2_));
    for (int64_t k = skip(margin, step2_); k > plain; k /= 2) {
      const real rk = static_cast<real>(k);
      bool fits = true;
      for (int q = 0; q < n && fits; ++q) {
        const Ion& ion = ion_[ions[q]];
        const real reach = ion.radius + rk * step2_;
        const real c3 = -(ion.p[2] + r1 * f_.a3 + r2 * f_.b3) / f_.c3;
        fits = std::fabs(c3) + rk * drift3 + reach / f_.c3 + 2 <= highest;
      }
      if (fits) return k;
    }
    return plain;
  }

  real d1(int i, real r1) const { return d1_of(ion_[i], r1); }
  real d1_of(const Ion& ion, real r1) const { return ion.p[0] + r1 * f_.a1; }
  real d2(int i, real r1, real r2) const { return ion_[i].p[1] + r1 * f_.a2 + r2 * f_.b2; }
  real d3(int i, real r1, real r2, real r3) const { return ion_[i].p[2] + r1 * f_.a3 + r2 * f_.b3 + r3 * f_.c3; }

  // The least distance of any candidate x3 = lo..hi of row (x1, x2): that
  // of the whole step on either side of the line's nearest point, held to
  // those steps.
  real row_floor(int i, real r1, real r2, real lo = lowest, real hi = highest) const {
    const real base = ion_[i].p[2] + r1 * f_.a3 + r2 * f_.b3;
    const real x3 = std::floor(std::clamp(-base / f_.c3, lo, hi));
    const real along = std::min(std::fabs(base + x3 * f_.c3), std::fabs(base + std::min(x3 + 1, hi) * f_.c3));
    return length(d1(i, r1), d2(i, r1, r2), along);
  }

  // The least distance of any candidate of slab x1 in rows lo..hi: that of
  // the nearest point of the parallelogram those rows span over the 32-bit
  // steps. Where the slab reaches the sphere only through translations
  // beyond 32 bits, this is far more than the distance to its plane.
  real slab_floor(int i, real r1, real lo = lowest, real hi = highest) const {
    const real q1 = d1(i, r1);
    if (!(f_.b2 > 0)) return std::fabs(q1);  // b along c: no parallelogram
    const real q2 = ion_[i].p[1] + r1 * f_.a2, q3 = ion_[i].p[2] + r1 * f_.a3;
    const real x2 = -q2 / f_.b2, x3 = -(q3 + x2 * f_.b3) / f_.c3;
    if (lo <= x2 && x2 <= hi && lowest <= x3 && x3 <= highest) return std::fabs(q1);
    // Otherwise the nearest point lies on an edge.
    real best = inf();
    for (const real e : {lo, hi}) {
      const real u = q3 + e * f_.b3;
      const real y3 = std::clamp(-u / f_.c3, lowest, highest);
      best = std::min(best, length(q1, q2 + e * f_.b2, u + y3 * f_.c3));
    }
    for (const real e : {lowest, highest}) {
      const real v = q3 + e * f_.c3;
      const real y2 = std::clamp(-(q2 * f_.b2 + v * f_.b3) / (f_.b2 * f_.b2 + f_.b3 * f_.b3), lo, hi);
      best = std::min(best, length(q1, q2 + y2 * f_.b2, v + y2 * f_.b3));
    }
    return best;
  }

  // The cutoff widened for the candidates of slab x1 alone. Their terms are
  // at most |x1| |a| + X2 |b| + X3 |c|, X2 and X3 the most rows and steps
  // that reach the sphere widened for every slab: where a vector is far
  // longer than the sphere and the ion's offset, the slabs near the centre
  // hold none of its terms, and its rounding must not widen them.
  real slab_radius(const Ion& ion, real r1) const {
    const real x2 = std::min((ion.radius + std::fabs(ion.p[1] + r1 * f_.a2)) / f_.b2 + 1, -lowest);
    const real x3 = std::min((ion.radius + std::fabs(ion.p[2] + r1 * f_.a3) + std::fabs(f_.b3) * x2) / f_.c3 + 1, -lowest);
    const real terms = std::fabs(r1) * len_a_ + x2 * len_b_ + x3 * len_c_;
    if (!(terms < terms_)) return ion.radius;  // also NaN
    return std::min(ion.radius, reach_ + rounding_room(reach_, cond_, terms, ion.off, ion.pos) + real(1e-300));
  }

  // One slab x1; `margin` gets the least margin of its candidates.
  bool slab(int64_t x1, const int* ions1, int c1, real& margin) {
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

  // How many rows after x2 keep every point of their lines farther along c
  // than twice the radius from the centre, for each ion given; `margin`
  // then gets what those rows leave.
  int64_t rows_apart(int64_t x1, int64_t x2, const int* ions, int n, real& margin) const {
    constexpr real scale = 0x1p62L;
    constexpr wide m = wide{1} << 62;
    const real r1 = static_cast<real>(x1), r2 = static_cast<real>(x2);
    int64_t fewest = std::numeric_limits<int64_t>::max();
    real least = inf();
    for (int q = 0; q < n && fewest > 0; ++q) {
      const Ion& ion = ion_[ions[q]];
      if (!(8 * ion.radius < f_.c3)) return 0;  // rows close along c: every one may come near
      const real base = ion.p[2] + r1 * f_.a3 + r2 * f_.b3;
      // Room for the rounding of the phases over 2^33 rows and of their
      // scaling to 62 bits.
      const real room = real(1e-16) * (std::fabs(ion.p[2]) + std::fabs(r1 * f_.a3) +
                                       (std::fabs(r2) + real(0x1p33)) * std::fabs(f_.b3) + f_.c3) +
                        f_.c3 * real(0x1p-28);
      const real window = (2 * ion.radius + room) / f_.c3;
      if (!(window < real(0.25)) || !std::isfinite(base)) return 0;
      const real u = base / f_.c3, v = f_.b3 / f_.c3;
      const real fu = u - std::floor(u), fv = v - std::floor(v);
      if (!std::isfinite(fu) || !std::isfinite(fv)) return 0;
      auto fixed = [&](real x) { return std::clamp(static_cast<wide>(x * scale), wide{0}, m - 1); };
      const wide a = fixed(fv), b = fixed(fu);
      const wide w = static_cast<wide>(std::ceil(window * scale)) + 1;
      // Row x2 + 1 + x sits within w of a whole turn when (a x + b + a + w) mod m <= 2 w.
      sink_.work.spend(rotation_cost);
      const wide x = first_wide(a, (b + a + w) % m, m, 0, 2 * w);
      const int64_t apart = x < 0 || x > (wide{1} << 33) ? (int64_t{1} << 33) : static_cast<int64_t>(x);
      fewest = std::min(fewest, apart);
      least = std::min(least, gap(ion, 2 * ion.radius));
    }
    if (fewest > 0) margin = std::min(margin, least);
    return fewest;
  }

  // One row (x1, x2); `margin` gets the least margin of its candidates.
  bool row(int64_t x1, int64_t x2, const int* ions2, int c2, real& margin) {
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
      if (h > 0) {
        real lo = std::max(std::ceil((-h - base) / f_.c3) + 1, lowest);
        real hi = std::min(std::floor((h - base) / f_.c3) - 1, highest);
        if (lo <= hi) {
          sp.hole_lo = static_cast<int64_t>(lo);
          sp.hole_hi = static_cast<int64_t>(hi);
          const real far = std::max(length(a, b, d3(i, r1, r2, lo)), length(a, b, d3(i, r1, r2, hi)));
          margin = std::min(margin, gap(ion, far));
        }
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

  const Frame& f_;
  Sink& sink_;
  real reach_ = 0, t_ = 0;
  real cond_, terms_;
  real len_a_ = 0, len_b_ = 0, len_c_ = 0;
  int64_t m1_ = 0, n1_ = 0, n2_ = 0;  // the shorter steps a + m1 b + n1 c and b + n2 c
  real step1_ = 0, step2_ = 0;        // and their lengths
  int nlive_ = 0;
  Ion ion_[max_ions + 1] = {};
  int live_[max_ions + 1] = {};
  int act1_[max_ions + 1] = {}, act2_[max_ions + 1] = {}, act3_[max_ions + 1] = {};
  int list2_[max_ions + 1] = {}, list3_[max_ions + 1] = {};
  Span span1_[max_ions + 1] = {}, span2_[max_ions + 1] = {}, span3_[max_ions + 1] = {};
  real rem2_[max_ions + 1] = {};
};

// ---- reduced basis ---------------------------------------------------------
//
// A cell whose vectors are far from the shortest ones (c nearly a large
// multiple of a, say) leaves the search walking long runs of empty slabs.
// Such cells are searched over a reduced basis instead, with every candidate
// mapped back to its own translation for the exact test, and the images put
// in order afterwards.

// x * y as hi + lo exactly (no fused multiply-add is ever contracted here).
void two_product(double x, double y, double& hi, double& lo) {
  auto split = [](double z, double& h, double& l) {
    const double t = 134217729.0 * z;
    h = t - (t - z);
    l = z - h;
  };
  hi = x * y;
  double xh, xl, yh, yl;
  split(x, xh, xl);
  split(y, yh, yl);
  lo = ((xh * yh - hi) + xh * yl + xl * yh) + xl * yl;
}

// The reduced vectors, each component summed in double-double so that
// cancelling terms leave it as accurate as the cell's own.
void reduced_vectors(const double cell[3][3], const int64_t u[3][3], real vec[3][3]) {
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 3; ++j) {
      double hi = 0, lo = 0;
      for (int t = 0; t < 3; ++t) {
        double ph, pl;
        two_product(static_cast<double>(u[t][k]), cell[j][t], ph, pl);
        const double sum = hi + ph;
        const double back = sum - hi;
        lo += ((hi - (sum - back)) + (ph - back)) + pl;
        hi = sum;
      }
      vec[k][j] = static_cast<real>(hi) + static_cast<real>(lo);
    }
  }
}

// The reduced vectors under the metric of the search: lengths in units of
// the cutoff, and a part that grows with the steps. Any image within the
// cutoff whose translation x is 32-bit has |offset|^2 / rcut^2 +
// |x|^2 / (3 2^62) <= 2, so a basis reduced under it is short both in space
// and in steps.
void scaled_vectors(const double cell[3][3], double rcut, const int64_t u[3][3], real w[3][6]) {
  real red[3][3];
  reduced_vectors(cell, u, red);
  const real s = 1 / (std::sqrt(real(3)) * -lowest);
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 3; ++j) {
      w[k][j] = red[k][j] / static_cast<real>(rcut);
      w[k][3 + j] = s * static_cast<real>(u[j][k]);
    }
  }
}

real dot6(const real* u, const real* v) {
  real sum = 0;
  for (int j = 0; j < 6; ++j) sum += u[j] * v[j];
  return sum;
}

// Gram-Schmidt of the first n vectors w: ws[i] the orthogonal parts, bb[i]
// their squared lengths, mu[i][t] the coefficient of ws[t] in w[i]; false
// when one before the last does not stand clear of those before it (the
// last one's part may be lost to rounding until it is reduced).
bool orthogonalize(const real w[3][6], int n, real ws[3][6], real bb[3], real mu[3][3]) {
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < 6; ++j) ws[i][j] = w[i][j];
    for (int t = 0; t < i; ++t) {
      mu[i][t] = dot6(w[i], ws[t]) / bb[t];
      for (int j = 0; j < 6; ++j) ws[i][j] -= mu[i][t] * ws[t][j];
    }
    bb[i] = dot6(ws[i], ws[i]);
    if (i < n - 1 && (!(bb[i] > 0) || !std::isfinite(bb[i]))) return false;
  }
  return true;
}

// LLL reduction of the cell's vectors under the metric of the search, with
// the integer transformation u[k][j] (coefficient of cell vector k in
// reduced vector j). A reduction whose coefficient would grow past 2^52
// (beyond which the reduced vectors could not be summed exactly) is left
// undone, and where the steps do not settle it stops with the basis reduced
// so far: any such basis is a basis of the lattice, only a less useful one.
void reduce_basis(const double cell[3][3], double rcut, int64_t u[3][3]) {
  constexpr int64_t cap = int64_t{1} << 52;
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 3; ++j) u[k][j] = k == j;
  }
  int k = 1;
  for (int iter = 0; k < 3 && iter <= 1000; ++iter) {
    // The vectors are summed afresh from u each time, so that rounding does
    // not pile up over the steps.
    real w[3][6], ws[3][6], bb[3], mu[3][3];
    scaled_vectors(cell, rcut, u, w);
    if (!orthogonalize(w, k + 1, ws, bb, mu)) return;
    bool reduced = false;
    for (int j = k - 1; j >= 0; --j) {
      const real q = std::nearbyint(mu[k][j]);
      if (q == 0 || !(std::fabs(q) < static_cast<real>(cap))) continue;  // past 2^52: left as it is
      const auto qi = static_cast<int64_t>(q);
      wide next[3];
      bool fits = true;
      for (int t = 0; t < 3; ++t) {
        next[t] = u[t][k] - static_cast<wide>(qi) * u[t][j];
        fits = fits && next[t] <= cap && next[t] >= -cap;
      }
      if (!fits) continue;
      for (int t = 0; t < 3; ++t) u[t][k] = static_cast<int64_t>(next[t]);
      reduced = true;
      for (int t = 0; t < j; ++t) mu[k][t] -= q * mu[j][t];
      mu[k][j] -= q;
    }
    if (reduced) continue;  // summed afresh and tested again: its part was maybe lost to rounding
    if (bb[k] >= (real(0.99) - mu[k][k - 1] * mu[k][k - 1]) * bb[k - 1]) {
      ++k;
    } else {
      for (int t = 0; t < 3; ++t) std::swap(u[t][k], u[t][k - 1]);
      k = std::max(k - 1, 1);
    }
  }
}

// The reduced vectors in loop order, the farthest from the plane of the
// other two first and the shortest last, and their frame.
bool reduced_frame(const real red[3][3], real fv[3][3], Frame& f) {
  for (int l = 0; l < 3; ++l) {
    for (int j = 0; j < 3; ++j) fv[l][j] = red[2 - l][j];
  }
  real cond;
  return make_frame(fv, f, cond);
}

// Floor and ceiling of n / d, d != 0.
wide floor_div(wide n, wide d) {
  wide q = n / d;
  if (n % d != 0 && ((n < 0) != (d < 0))) --q;
  return q;
}
wide ceil_div(wide n, wide d) { return -floor_div(-n, d); }

// The whole numbers t for which every x[k] + t step[k] is 32-bit, exactly;
// false when there are none.
bool box_steps(const wide x[3], const wide step[3], wide& lo, wide& hi) {
  lo = -(wide{1} << 120);
  hi = wide{1} << 120;
  for (int k = 0; k < 3; ++k) {
    const wide c = step[k];
    if (c == 0) {
      if (x[k] < min32 || x[k] > max32) return false;
    } else if (c > 0) {
      lo = std::max(lo, ceil_div(min32 - x[k], c));
      hi = std::min(hi, floor_div(max32 - x[k], c));
    } else {
      lo = std::max(lo, ceil_div(max32 - x[k], c));
      hi = std::min(hi, floor_div(min32 - x[k], c));
    }
  }
  return lo <= hi;
}

// The search over a reduced basis. Its steps run to 62 bits, since a far ion
// lies many short steps away, and every loop keeps to the steps that can
// still give a 32-bit translation within the cutoff:
//  - outer: the piece that the 32-bit box cuts out of the sphere, in the
//    frame of the reduced vectors, and the corners of the box;
//  - middle: the piece that the box cuts out of the slab's disk, and the
//    corners of the slab's cut through the box;
//  - innermost: the chord, and the box exactly.
// The loops run outer over the reduced vector farthest from the plane of the
// other two, innermost along the shortest. The budget of empty steps only
// guards against cells none of this was made for.
class Reduced {
 public:
  Reduced(const Structure& s, const int64_t u[3][3], const real red[3][3], double rcut, real cond, real terms,
          Sink& sink)
      : s_(s), sink_(sink), rcut_(rcut), cond_(cond), terms_(terms) {
    real fv[3][3];
    if (!reduced_frame(red, fv, f_) || !(f_.a1 > 0) || !(f_.b2 > 0)) return;
    // The inverse of u, through its cofactors (its determinant is +-1).
    wide cof[3][3];
    for (int k = 0; k < 3; ++k) {
      for (int j = 0; j < 3; ++j) {
        const int k1 = (k + 1) % 3, k2 = (k + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
        cof[k][j] = wide{u[k1][j1]} * u[k2][j2] - wide{u[k1][j2]} * u[k2][j1];
      }
    }
    const wide det = u[0][0] * cof[0][0] + u[0][1] * cof[0][1] + u[0][2] * cof[0][2];
    if (det != 1 && det != -1) return;
    for (int l = 0; l < 3; ++l) {
      const int j = 2 - l;  // reduced vector of loop l
      len_[l] = length(fv[l]);
      for (int k = 0; k < 3; ++k) {
        uc_[l][k] = u[k][j];
        vr_[l][k] = cof[k][j] * det;
        if (vr_[l][k] >= cap || vr_[l][k] <= -cap) return;
      }
    }
    ready_ = true;
  }

  bool ready() const { return ready_; }
  // True when the search had to stop short of covering the sphere.
  bool gave_up() const { return gave_up_; }

  // False on overflow of the table or when the search gives up.
  bool run() {
    const real reach = std::min(static_cast<real>(rcut_), real(1.35e154));
    const real t = sink_.threshold;
    real vlen[3];
    for (int k = 0; k < 3; ++k) vlen[k] = length(s_.cell[0][k], s_.cell[1][k], s_.cell[2][k]);
    // The steps that keep some translation 32-bit, for each loop.
    for (int l = 0; l < 3; ++l) {
      most_[l] = 0;
      for (int k = 0; k < 3; ++k) most_[l] += std::fabs(static_cast<real>(vr_[l][k])) * -lowest;
    }
    for (int i = 1; i <= s_.nat; ++i) {
      real v[3], p[3], pos;
      if (!offset(s_, i, v, pos)) continue;  // never qualifies under a finite cutoff
      for (int j = 0; j < 3; ++j) p[j] = dot(f_.e[j], v);
      const real off = std::sqrt(dot(v, v));
      const real outer = reach + rounding_room(reach, cond_, terms_, off, pos);
      // The rounding of the reduced vectors (summed in double-double) and of
      // the frame: `per_step[l]` for each step of loop l, over the steps
      // that can reach the sphere. Each loop's share is taken slab by slab
      // and row by row, since a vector far longer than the others, or steps
      // far more than the sphere needs, round by far more; the innermost
      // share only while it stays under a quarter of a step.
      real y[3], per_step[3];
      y[0] = std::min((off + outer) / f_.a1, most_[0]) + 2;
      y[1] = std::min((off + outer + std::fabs(f_.a2) * y[0]) / f_.b2, most_[1]) + 2;
      y[2] = std::min((off + outer + std::fabs(f_.a3) * y[0] + std::fabs(f_.b3) * y[1]) / f_.c3, most_[2]) + 2;
      for (int l = 0; l < 3; ++l) {
        real terms_l = 0;
        for (int k = 0; k < 3; ++k) terms_l += std::fabs(static_cast<real>(uc_[l][k])) * vlen[k];
        per_step[l] = real(0x1p-98) * terms_l + real(0x1p-56) * len_[l];
      }
      const bool by_row = per_step[2] < f_.c3 / 4;
      const real err = real(0x1p-56) * (off + outer) + (by_row ? 0 : y[2] * per_step[2]);
      if (!std::isfinite(err + y[0] * per_step[0] + y[1] * per_step[1] + y[2] * per_step[2])) return give_up();
      outer_ = outer + err + real(1e-300);
      step_[0] = per_step[0];
      step_[1] = per_step[1];
      step_[2] = by_row ? per_step[2] : 0;
      inner_ = t - 4 * rounding_room(t, cond_, terms_, off, pos) - err;
      if (!ion(i, p, y)) return false;
    }
    return true;
  }

 private:
  static constexpr wide cap = wide{1} << 60;
  static constexpr wide big = wide{1} << 62;

  bool give_up() {
    gave_up_ = true;
    return false;
  }

  // Steps without an image: past a limit that grows with the images found
  // the search gives up. Each costs `cost` units of the search's budget.
  bool spend(int64_t cost) { return sink_.work.spend(cost) && (++work_ <= 4000000 + int64_t{100} * sink_.lig.nlig || give_up()); }

  // The steps floor(lo) - 1 .. ceil(hi) + 1 within [blo, bhi]; false when
  // none. Steps past 62 bits stop the search.
  bool clip(real lo, real hi, wide blo, wide bhi, int64_t& ilo, int64_t& ihi) {
    if (!(lo <= hi)) return false;
    constexpr real limit = 0x1p100L;
    const wide elo = static_cast<wide>(std::clamp(std::floor(lo) - 1, -limit, limit));
    const wide ehi = static_cast<wide>(std::clamp(std::ceil(hi) + 1, -limit, limit));
    const wide a = std::max(elo, blo), b = std::min(ehi, bhi);
    if (a > b) return false;
    if (a < -big || b > big) {
      give_up();
      return false;
    }
    ilo = static_cast<int64_t>(a);
    ihi = static_cast<int64_t>(b);
    return true;
  }

  // Range of v . x over the 32-bit box.
  static void box_range(const wide* v, wide& lo, wide& hi) {
    lo = hi = 0;
    for (int k = 0; k < 3; ++k) {
      lo += v[k] * (v[k] > 0 ? min32 : max32);
      hi += v[k] * (v[k] > 0 ? max32 : min32);
    }
  }

  // Range of the middle step over the cut of the 32-bit box where the outer
  // step is y0, from the corners of the cut: points of the box's edges, two
  // coordinates at their limits, the third solved for exactly.
  bool middle_range(wide y0, wide& lo, wide& hi) const {
    bool any = false;
    for (int f = 0; f < 3; ++f) {
      const wide d = vr_[0][f];
      if (d == 0) continue;
      const int g = (f + 1) % 3, h = (f + 2) % 3;
      for (const wide xg : {min32, max32}) {
        for (const wide xh : {min32, max32}) {
          const wide n = y0 - vr_[0][g] * xg - vr_[0][h] * xh;
          if (d > 0 ? (n < min32 * d || n > max32 * d) : (n < max32 * d || n > min32 * d)) continue;
          const wide q = floor_div(n, d), r = n - q * d;
          const wide whole = vr_[1][g] * xg + vr_[1][h] * xh + vr_[1][f] * q;
          const real part = static_cast<real>(vr_[1][f]) * (static_cast<real>(r) / static_cast<real>(d));
          const wide a = whole + static_cast<wide>(std::floor(part)) - 1;
          const wide b = whole + static_cast<wide>(std::ceil(part)) + 1;
          lo = any ? std::min(lo, a) : a;
          hi = any ? std::max(hi, b) : b;
          any = true;
        }
      }
    }
    return any;
  }

  // The innermost steps whose translations are 32-bit, exactly.
  bool inner_range(wide y0, wide y1, wide& lo, wide& hi) const {
    wide x[3];
    for (int k = 0; k < 3; ++k) x[k] = uc_[0][k] * y0 + uc_[1][k] * y1;
    return box_steps(x, uc_[2], lo, hi);
  }

  // Where the sphere's centre falls in slab y0: steps (s0, t0) of the middle
  // and innermost vectors, and the sizes (es, et) of the terms behind them.
  struct Foot {
    real s0, t0, es, et;
  };
  Foot foot(const real p[3], real r0) const {
    const real q2 = p[1] + r0 * f_.a2, q3 = p[2] + r0 * f_.a3;
    Foot ft;
    ft.s0 = -q2 / f_.b2;
    ft.t0 = -(q3 + ft.s0 * f_.b3) / f_.c3;
    ft.es = (std::fabs(p[1]) + std::fabs(r0 * f_.a2)) / f_.b2;
    ft.et = (std::fabs(p[2]) + std::fabs(r0 * f_.a3) + std::fabs(ft.s0 * f_.b3)) / f_.c3;
    return ft;
  }

  // Box coordinate k at the foot in slab y0, and the room for its rounding.
  real coordinate(int k, wide y0, const Foot& ft, real& room) const {
    const real a = static_cast<real>(uc_[1][k]), b = static_cast<real>(uc_[2][k]);
    const real x = static_cast<real>(uc_[0][k] * y0);
    room = real(0x1p-56) * (std::fabs(x) + std::fabs(a) * ft.es + std::fabs(b) * ft.et) + 1;
    return x + a * ft.s0 + b * ft.t0;
  }

  // How fast box coordinate k changes per Bohr along the frame's axes, and
  // the sizes of the terms behind each rate.
  void gradient(int k, real g[3], real size[3]) const {
    const real u0 = static_cast<real>(uc_[0][k]), u1 = static_cast<real>(uc_[1][k]),
               u2 = static_cast<real>(uc_[2][k]);
    const real t0 = u0 / f_.a1, t1 = u1 * f_.a2 / (f_.a1 * f_.b2), t2 = u2 * f_.a3 / (f_.a1 * f_.c3),
               t3 = u2 * f_.b3 * f_.a2 / (f_.a1 * f_.b2 * f_.c3);
    g[0] = t0 - t1 - t2 + t3;
    size[0] = std::fabs(t0) + std::fabs(t1) + std::fabs(t2) + std::fabs(t3);
    const real v1 = u1 / f_.b2, v2 = u2 * f_.b3 / (f_.b2 * f_.c3);
    g[1] = v1 - v2;
    size[1] = std::fabs(v1) + std::fabs(v2);
    g[2] = u2 / f_.c3;
    size[2] = std::fabs(g[2]);
  }

  // A coordinate of the box as a band lo <= n . d <= hi about the centre
  // (n of unit length), with room for rounding in its tests.
  struct Band {
    real n[3], lo, hi, tol;
  };

  // The box's bands over the frame's axes from `first` on (0: space, 1: the
  // plane of a slab), taken at the foot in slab y0, which lies `from` along
  // the outer axis from the centre, for distances up to r. Returns how many,
  // or -1 when a coordinate that does not vary there lies outside the box.
  int bands(int first, wide y0, const Foot& ft, real from, real r, Band band[3]) const {
    int nb = 0;
    for (int k = 0; k < 3; ++k) {
      real g[3], size[3], room;
      gradient(k, g, size);
      const real mid = coordinate(k, y0, ft, room) - g[0] * from;  // coordinate k at the centre
      for (int j = 0; j < first; ++j) g[j] = size[j] = 0;
      const real norm = length(g);
      room += real(0x1p-56) * (r + std::fabs(from)) * (size[0] + size[1] + size[2]);
      if (!std::isfinite(mid) || !std::isfinite(norm) || !std::isfinite(room)) continue;  // no bound to be had
      if (norm == 0) {
        if (lowest - room > mid || mid > highest + room) return -1;
        continue;
      }
      Band& bd = band[nb++];
      for (int j = 0; j < 3; ++j) bd.n[j] = g[j] / norm;
      bd.lo = (lowest - mid - room) / norm;
      bd.hi = (highest - mid + room) / norm;
      bd.tol = real(0x1p-40) * (std::fabs(bd.lo) + std::fabs(bd.hi) + r);
    }
    return nb;
  }

  // Narrows the outer steps lo..hi to those whose slabs meet the piece that
  // the box cuts out of the sphere (radius r about the centre, the origin of
  // the frame); false when the piece is empty. Each coordinate of the box is
  // a band in space; the extreme points of the piece along the outer axis
  // are the sphere's own, the extremes of a band edge's disk, the ends of
  // two edges' common line within the sphere, and the corners of three
  // bands inside it. Every test leaves room for rounding, so the piece only
  // grows.
  bool outer_box(const real p[3], real r, real& lo, real& hi) const {
    // The coordinates are taken at the foot of the slab nearest the centre,
    // among those of lo..hi within 62 bits.
    constexpr real most = 0x1p62L;
    const real near = std::clamp(std::nearbyint(-p[0] / f_.a1), std::ceil(std::max(lo, -most)),
                                 std::floor(std::min(hi, most)));
    const int64_t yc = static_cast<int64_t>(near);
    const real from = p[0] + near * f_.a1;  // the foot's place on the outer axis
    Band band[3];
    const int nb = bands(0, yc, foot(p, near), from, r, band);
    if (nb < 0) return false;
    const real rr = r * r * (1 + real(0x1p-40)) + real(1e-300);
    bool any = false;
    real dmin = 0, dmax = 0;
    auto consider = [&](real x, real y, real z) {
      if (!(x * x + y * y + z * z <= rr)) return;
      for (int k = 0; k < nb; ++k) {
        const real v = band[k].n[0] * x + band[k].n[1] * y + band[k].n[2] * z;
        if (!(band[k].lo - band[k].tol <= v && v <= band[k].hi + band[k].tol)) return;
      }
      dmin = any ? std::min(dmin, x) : x;
      dmax = any ? std::max(dmax, x) : x;
      any = true;
    };
    consider(-r, 0, 0);
    consider(r, 0, 0);
    for (int k = 0; k < nb; ++k) {
      const real* n = band[k].n;
      for (const real e : {band[k].lo, band[k].hi}) {
        if (!(std::fabs(e) <= r)) continue;
        // The edge's disk about e n, radius rho: its extremes lie along the
        // outer axis's part within the plane (its centre stands for a disk
        // square to the axis).
        const real rho = std::sqrt((r - std::fabs(e)) * (r + std::fabs(e)));
        const real t[3] = {1 - n[0] * n[0], -n[0] * n[1], -n[0] * n[2]};
        const real tn = length(t);
        consider(e * n[0], e * n[1], e * n[2]);
        if (tn > 0) {
          for (const real sign : {real(-1), real(1)}) {
            const real w = sign * rho / tn;
            consider(e * n[0] + w * t[0], e * n[1] + w * t[1], e * n[2] + w * t[2]);
          }
        }
      }
    }
    for (int k = 0; k < nb; ++k) {
      for (int j = 0; j < k; ++j) {
        const real *nj = band[j].n, *nk = band[k].n;
        real m[3];
        cross(nj, nk, m);
        const real mm = dot(m, m);
        if (!(mm > real(1e-24))) continue;  // parallel: their corners lie elsewhere
        const real c = dot(nj, nk), ml = std::sqrt(mm);
        for (const real ej : {band[j].lo, band[j].hi}) {
          for (const real ek : {band[k].lo, band[k].hi}) {
            // The common line's point nearest the centre, and its ends
            // within the sphere.
            const real al = (ej - c * ek) / mm, be = (ek - c * ej) / mm;
            const real q[3] = {al * nj[0] + be * nk[0], al * nj[1] + be * nk[1], al * nj[2] + be * nk[2]};
            const real left = r * r - dot(q, q);
            if (!(left >= 0)) continue;
            const real h = std::sqrt(left) / ml;
            consider(q[0] - h * m[0], q[1] - h * m[1], q[2] - h * m[2]);
            consider(q[0] + h * m[0], q[1] + h * m[1], q[2] + h * m[2]);
          }
        }
      }
    }
    if (nb == 3) {
      real c12[3], c20[3], c01[3];
      cross(band[1].n, band[2].n, c12);
      cross(band[2].n, band[0].n, c20);
      cross(band[0].n, band[1].n, c01);
      const real det = dot(band[0].n, c12);
      if (std::fabs(det) > real(1e-12)) {
        for (const real e0 : {band[0].lo, band[0].hi}) {
          for (const real e1 : {band[1].lo, band[1].hi}) {
            for (const real e2 : {band[2].lo, band[2].hi}) {
              real d[3];
              for (int j = 0; j < 3; ++j) d[j] = (e0 * c12[j] + e1 * c20[j] + e2 * c01[j]) / det;
              consider(d[0], d[1], d[2]);
            }
          }
        }
      }
    }
    if (!any) return false;
    lo = std::max(lo, (dmin - p[0]) / f_.a1 - 1);
    hi = std::min(hi, (dmax - p[0]) / f_.a1 + 1);
    return lo <= hi;
  }

  // The steps of the middle vector over which the slab's disk (radius w
  // about the centre's foot) meets the 32-bit box; false when it does not.
  // In the plane of the slab, about the foot, each coordinate of the box is
  // a band; the disk and the bands cut out a convex piece, whose extreme
  // points along b are the disk's own, the points where a band's edge
  // crosses the circle, and the corners of the bands inside it. Every test
  // leaves room for rounding, so the piece only grows.
  bool slab_range(wide y0, const Foot& ft, real w, real& lo, real& hi) const {
    Band band[3];
    const int nb = bands(1, y0, ft, 0, w, band);
    if (nb < 0) return false;
    const real ww = w * w * (1 + real(0x1p-50)) + real(1e-300);
    bool any = false;
    real umin = 0, umax = 0;
    auto consider = [&](real u, real v) {
      if (!(u * u + v * v <= ww)) return;
      for (int k = 0; k < nb; ++k) {
        const real d = band[k].n[1] * u + band[k].n[2] * v;
        if (!(band[k].lo - band[k].tol <= d && d <= band[k].hi + band[k].tol)) return;
      }
      umin = any ? std::min(umin, u) : u;
      umax = any ? std::max(umax, u) : u;
      any = true;
    };
    consider(-w, 0);
    consider(w, 0);
    for (int k = 0; k < nb; ++k) {
      const Band& bk = band[k];
      for (const real e : {bk.lo, bk.hi}) {
        if (!(std::fabs(e) <= w)) continue;
        const real h = std::sqrt((w - std::fabs(e)) * (w + std::fabs(e)));
        consider(e * bk.n[1] - h * bk.n[2], e * bk.n[2] + h * bk.n[1]);
        consider(e * bk.n[1] + h * bk.n[2], e * bk.n[2] - h * bk.n[1]);
      }
      for (int j = 0; j < k; ++j) {
        const Band& bj = band[j];
        const real det = bj.n[1] * bk.n[2] - bj.n[2] * bk.n[1];
        if (!(std::fabs(det) > real(1e-12))) continue;  // parallel: their corners lie elsewhere
        for (const real ej : {bj.lo, bj.hi}) {
          for (const real ek : {bk.lo, bk.hi}) {
            consider((ej * bk.n[2] - ek * bj.n[2]) / det, (bj.n[1] * ek - bk.n[1] * ej) / det);
          }
        }
      }
    }
    if (!any) return false;
    const real slack = real(0x1p-56) * ft.es + real(0x1p-50) * w / f_.b2 + 1;
    lo = ft.s0 + umin / f_.b2 - slack;
    hi = ft.s0 + umax / f_.b2 + slack;
    return true;
  }

  bool visit(int i, int64_t y0, int64_t y1, int64_t y2) {
    // The sink takes steps in the order of the reduced vectors.
    return sink_.visit(y2, y1, y0, i);
  }

  // Ion i at p, whose steps that can reach the sphere are at most span[l]
  // either way.
  bool ion(int i, const real p[3], const real span[3]) {
    const real r = outer_ + span[0] * step_[0] + span[1] * step_[1] + span[2] * step_[2];
    wide blo, bhi;
    box_range(vr_[0], blo, bhi);
    real lo = (-r - p[0]) / f_.a1, hi = (r - p[0]) / f_.a1;
    // However the frame rounds, an outer step longer than the reach of the
    // sphere and of every 32-bit middle and inner step together never comes
    // near.
    const real beyond = (outer_ + length(p) + most_[1] * len_[1] + most_[2] * len_[2]) / len_[0];
    lo = std::max(lo, -beyond * (1 + real(0x1p-50)) - 1);
    hi = std::min(hi, beyond * (1 + real(0x1p-50)) + 1);
    if (!(lo <= hi)) return true;
    if (!(std::ceil(lo) <= static_cast<real>(big) && std::floor(hi) >= -static_cast<real>(big))) return give_up();
    int64_t lo0, hi0;
    if (!outer_box(p, r, lo, hi) || !clip(lo, hi, blo, bhi, lo0, hi0)) return !gave_up_;
    for (int64_t y0 = lo0; y0 <= hi0; ++y0) {
      if (!spend(slab_cost)) return false;
      const real r0 = static_cast<real>(y0);
      const real round0 = std::fabs(r0) * step_[0];  // this slab's share of the rounding
      const real d1 = p[0] + r0 * f_.a1;
      const real w = chord(outer_ + round0 + span[1] * step_[1] + span[2] * step_[2], d1);
      const real base2 = p[1] + r0 * f_.a2;
      if (w < 0 || !slab_range(y0, foot(p, r0), w, lo, hi) || !middle_range(y0, blo, bhi)) {
        continue;
      }
      lo = std::max(lo, (-w - base2) / f_.b2);
      hi = std::min(hi, (w - base2) / f_.b2);
      int64_t lo1, hi1;
      if (!clip(lo, hi, blo, bhi, lo1, hi1)) {
        if (gave_up_) return false;
        continue;
      }
      for (int64_t y1 = lo1; y1 <= hi1; ++y1) {
        if (!spend(row_cost)) return false;
        const real r1 = static_cast<real>(y1);
        const real d2 = base2 + r1 * f_.b2;
        const real base3 = p[2] + r0 * f_.a3 + r1 * f_.b3;
        // This row's share, and the innermost steps' over the most the row
        // can take: twice that bound covers steps that the share itself
        // adds, each a quarter step at most.
        const real shares = round0 + std::fabs(r1) * step_[1];
        const real rounding = shares + 2 * step_[2] * ((std::fabs(base3) + outer_ + shares) / f_.c3 + 2);
        const real w3 = chord(chord(outer_ + rounding, d1), d2);
        if (w3 < 0 || !inner_range(y0, y1, blo, bhi)) continue;
        lo = (-w3 - base3) / f_.c3;
        hi = (w3 - base3) / f_.c3;
        int64_t lo2, hi2;
        if (!clip(lo, hi, blo, bhi, lo2, hi2)) {
          if (gave_up_) return false;
          continue;
        }
        // Leave out the run of steps surely inside the lower threshold.
        int64_t hole_lo = hi2 + 1, hole_hi = hi2;
        const real h = chord(inner_ - rounding, length(d1, d2, 0));
        if (h > 0) {
          const real a = std::ceil((-h - base3) / f_.c3) + 1, b = std::floor((h - base3) / f_.c3) - 1;
          if (a <= b && a <= static_cast<real>(hi2) && b >= static_cast<real>(lo2)) {
            hole_lo = std::max(lo2, static_cast<int64_t>(a));
            hole_hi = std::min(hi2, static_cast<int64_t>(b));
          }
        }
        for (int64_t y2 = lo2; y2 <= hi2; ++y2) {
          if (y2 == hole_lo) {
            y2 = hole_hi;
            continue;
          }
          const int32_t before = sink_.lig.nlig;
          if (!visit(i, y0, y1, y2)) return false;
          if (sink_.lig.nlig == before && !spend(0)) return false;  // the visit paid for it
        }
      }
    }
    return true;
  }

  const Structure& s_;
  Sink& sink_;
  double rcut_;
  real cond_, terms_;
  Frame f_{};
  real len_[3] = {};
  wide uc_[3][3] = {};  // loop l's reduced vector in cell vectors
  wide vr_[3][3] = {};  // loop l's step from a translation
  bool ready_ = false, gave_up_ = false;
  int64_t work_ = 0;
  real outer_ = 0;         // the cutoff widened, but for the rounding taken step by step
  real step_[3] = {};      // which is this much per step
  real inner_ = 0;                    // the threshold narrowed
  real most_[3] = {};                 // the most steps of each loop that keep a translation 32-bit
};

// Puts the entries in ascending (i1, i2, i3, ion) order.
void reorder(Ligands& lig) {
  const int32_t n = lig.nlig;
  int32_t* p = lig.ind;  // scratch until indexx fills it
  for (int32_t m = 1; m <= n; ++m) p[m] = m;
  std::sort(p + 1, p + n + 1, [&](int32_t x, int32_t y) {
    for (int k = 0; k < 3; ++k) {
      if (lig.at[x][k] != lig.at[y][k]) return lig.at[x][k] < lig.at[y][k];
    }
    return lig.jnd[x] < lig.jnd[y];
  });
  // Entry k takes the old entry p[k], cycle by cycle.
  for (int32_t start = 1; start <= n; ++start) {
    if (p[start] == start) continue;
    double rq[4];
    std::memcpy(rq, lig.rq[start], sizeof rq);
    const double rr = lig.rr[start];
    const int32_t jnd = lig.jnd[start];
    int32_t j = start;
    for (;;) {
      const int32_t from = p[j];
      p[j] = j;
      if (from == start) {
        std::memcpy(lig.rq[j], rq, sizeof rq);
        lig.rr[j] = rr;
        lig.jnd[j] = jnd;
        break;
      }
      std::memcpy(lig.rq[j], lig.rq[from], sizeof rq);
      lig.rr[j] = lig.rr[from];
      lig.jnd[j] = lig.jnd[from];
      j = from;
    }
  }
}

// Cells whose vectors are whole-number dependent (a equal to c, say): the
// reduced basis then holds a zero vector, column k of u, every image recurs
// under each translation by that kernel, and the cell's own frame has no
// thickness to bound anything by. The images are found in the plane of the
// two other reduced vectors, and each one's recurrences within the 32-bit
// translations go through the exact test; more recurrences than the table
// holds is an overflow at once. Returns 1 when the search is complete, 0 on
// overflow, -1 when the cell is not of this kind or the plane is too dense
// to walk.
int kernel_search(const Structure& s, double rcut, const int64_t u[3][3], const real red[3][3], real cond, real terms,
                  Ligands& lig, Work& work) {
  int k = -1, rest[2], nr = 0;
  for (int j = 0; j < 3; ++j) {
    if (red[j][0] == 0 && red[j][1] == 0 && red[j][2] == 0) {
      k = j;
    } else if (nr < 2) {
      rest[nr++] = j;
    }
  }
  if (k < 0 || nr != 2) return -1;
  // The plane's frame: e along ri; rj = (along, h) in it; n across it.
  const real *ri = red[rest[0]], *rj = red[rest[1]];
  const real li = length(ri), along = dot(ri, rj) / li;
  real e[3], q[3], n[3];
  for (int m = 0; m < 3; ++m) e[m] = ri[m] / li;
  for (int m = 0; m < 3; ++m) q[m] = rj[m] - along * e[m];
  const real h = length(q);
  if (!(h > real(1e-12) * length(rj))) return -1;
  for (int m = 0; m < 3; ++m) q[m] /= h;
  cross(e, q, n);
  const wide kernel[3] = {u[0][k], u[1][k], u[2][k]};
  Sink sink{s, rcut, lower_threshold(), lig, work};
  const real t = lower_threshold();
  int64_t sure = 0, walked = 0;  // recurrences of images surely within the cutoff; steps walked
  for (int i = 1; i <= s.nat; ++i) {
    real v[3], pos;
    if (!offset(s, i, v, pos)) continue;
    const real off = length(v);
    const real reach = rcut + rounding_room(rcut, cond, terms, off, pos) + real(0x1p-56) * (off + rcut);
    const real across = dot(n, v);
    const real rho = std::sqrt(std::max(real(0), (reach - std::fabs(across)) * (reach + std::fabs(across))));
    if (!(std::fabs(across) <= reach)) continue;
    // The ion's place in the plane, negated: the point the images gather about.
    const real p1 = -dot(e, v), p2 = -dot(q, v);
    const real jlo = std::ceil((p2 - rho) / h), jhi = std::floor((p2 + rho) / h);
    if (!(jhi - jlo < 4e6) || !(std::fabs(jlo) < highest && std::fabs(jhi) < highest)) return -1;
    for (real yj = jlo; yj <= jhi; ++yj) {
      const real dj = yj * h - p2, w = std::sqrt(std::max(real(0), (rho - std::fabs(dj)) * (rho + std::fabs(dj))));
      const real ilo = std::ceil((p1 - yj * along - w) / li), ihi = std::floor((p1 - yj * along + w) / li);
      if (!(ihi - ilo < 4e6) || !(std::fabs(ilo) < highest && std::fabs(ihi) < highest)) return -1;
      for (real yi = ilo; yi <= ihi; ++yi) {
        if (++walked > 4000000) return -1;
        if (!sink.work.spend()) return 0;
        real d[3];
        for (int m = 0; m < 3; ++m) d[m] = v[m] + yi * ri[m] + yj * rj[m];
        const real dist = length(d);
        if (!(dist <= reach) || dist < t / 2) continue;
        // Its recurrences x0 + c u_k within the 32-bit translations.
        wide x0[3], lo, hi;
        for (int c = 0; c < 3; ++c) {
          x0[c] = static_cast<wide>(yi) * u[c][rest[0]] + static_cast<wide>(yj) * u[c][rest[1]];
        }
        if (!box_steps(x0, kernel, lo, hi)) continue;
        if (dist <= rcut - 2 * (reach - rcut) && dist > 2 * t) {
          sure += static_cast<int64_t>(std::min(hi - lo + 1, wide{max_ligands + 1}));
          if (sure > max_ligands) return 0;
        }
        for (wide c = lo; c <= hi; ++c) {
          int64_t x[3];
          for (int m = 0; m < 3; ++m) x[m] = static_cast<int64_t>(x0[m] + c * u[m][k]);
          if (!sink.visit(x[0], x[1], x[2], i)) return 0;
          if (++walked > 4000000) return -1;
        }
      }
    }
  }
  reorder(lig);
  return 1;
}

// The plain enumeration of the box |i_k| <= bound[k].
bool box_search(Sink& sink, const int64_t bound[3]) {
  const Structure& s = sink.s;
  sink.lig.nlig = 0;
  for (int64_t i1 = -bound[0]; i1 <= bound[0]; ++i1) {
    for (int64_t i2 = -bound[1]; i2 <= bound[1]; ++i2) {
      for (int64_t i3 = -bound[2]; i3 <= bound[2]; ++i3) {
        for (int i = 1; i <= s.nat; ++i) {
          if (!sink.visit(i1, i2, i3, i)) return false;
        }
      }
    }
  }
  return true;
}

// Every translation in 32 bits qualifies under an infinite cutoff; the first
// ones in enumeration order fill the table.
bool infinite_cutoff_search(const Structure& s, Sink& sink) {
  int live[max_ions];
  int n = 0;
  double big = 0;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) big = std::max(big, std::fabs(s.cell[j][i]));
  }
  for (int i = 1; i <= s.nat; ++i) {
    // With a finite cell, whether an offset is NaN does not depend on the translation.
    bool nan = false;
    for (int j = 0; j < 3; ++j) nan = nan || std::isnan(s.xyz[i][j] - s.xyz[1][j]);
    if (nan) continue;
    live[n++] = i;
    for (int j = 0; j < 3; ++j) {
      if (std::isfinite(s.xyz[i][j])) big = std::max(big, std::fabs(s.xyz[i][j]) / 4.0e9);
    }
  }
  if (n == 0) return true;
  // Sums that may overflow could make every offset NaN; keep to the printed box then.
  if (!(big < 1e290)) {
    const int64_t one[3] = {1, 1, 1};
    return box_search(sink, one);
  }
  const int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  for (int64_t i1 = lo; i1 <= hi; ++i1) {
    for (int64_t i2 = lo; i2 <= hi; ++i2) {
      for (int64_t i3 = lo; i3 <= hi; ++i3) {
        for (int k = 0; k < n; ++k) {
          if (!sink.visit(i1, i2, i3, live[k])) return false;
        }
      }
    }
  }
  return true;
}

}  // namespace

void recip(const double cell[3][3], double rcell[3][3]) {
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i1 + 1) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j1 + 1) % 3;
      const double p = cell[j1][i1] * cell[j2][i2];
      const double q = cell[j2][i1] * cell[j1][i2];
      rcell[j][i] = p - q;
    }
  }
  const double v = (cell[0][0] * rcell[0][0] + cell[1][0] * rcell[1][0]) + cell[2][0] * rcell[2][0];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) rcell[j][i] = rcell[j][i] / v;
  }
}

Geometry lattice_geometry(const double cell[3][3], double rcut) {
  double rcell[3][3];
  recip(cell, rcell);
  Geometry g{};
  for (int i = 0; i < 3; ++i) {
    const double x = rcell[0][i] * rcell[0][i];
    const double y = rcell[1][i] * rcell[1][i];
    const double z = rcell[2][i] * rcell[2][i];
    g.len[i] = std::sqrt((x + y) + z);
    g.n[i] = image_range(g.len[i] * rcut);
  }
  return g;
}

Geometry geometry_step(const double cell[3][3], double rcut) {
  Geometry g = lattice_geometry(cell, rcut);
  write_record(Dest::console, 167, "(a,3i3,9f8.2)", {"ck_n", g.n[0], g.n[1], g.n[2], g.len[0], g.len[1], g.len[2], rcut});
  return g;
}

double lower_threshold() { return static_cast<double>(1e-4f); }

double tie_increment(const char el[2]) {
  const int32_t k = find_char(std::string_view(abc, 26), el[0]);
  const float product = static_cast<float>(k) * 1e-5f;  // rounded to single precision
  return static_cast<double>(product);
}

int64_t first_hit(int64_t a, int64_t b, int64_t m, int64_t lo, int64_t hi) {
  return static_cast<int64_t>(first_wide(a, b, m, lo, hi));
}

namespace {

// The dispatch; `used` gets the strategy that produced the table.
bool search(const Structure& s, double rcut, const Geometry& g, Ligands& lig, Work& work, Strategy& used) {
  lig.nlig = 0;
  Sink sink{s, rcut, lower_threshold(), lig, work};
  // No distance is both above the threshold and at most such a cutoff.
  if (!(rcut > sink.threshold) || s.nat == 0) return true;
  bool finite = std::isfinite(g.len[0]) && std::isfinite(g.len[1]) && std::isfinite(g.len[2]);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) finite = finite && std::isfinite(s.cell[j][i]);
  }
  real vec[3][3];
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 3; ++j) vec[k][j] = s.cell[j][k];
  }
  Frame f;
  real cond;
  if (!finite || !make_frame(vec, f, cond)) {
    // A cell without volume: only the box of the printed ranges is searched.
    const int64_t bound[3] = {g.n[0], g.n[1], g.n[2]};
    used = Strategy::box;
    return box_search(sink, bound);
  }
  if (std::isinf(rcut)) {
    // An ion at an infinite position qualifies under every translation.
    for (int i = 1; i <= s.nat; ++i) {
      for (int j = 0; j < 3; ++j) {
        if (std::isinf(s.xyz[i][j]) || std::isinf(s.xyz[1][j])) {
          used = Strategy::infinite_cutoff;
          return infinite_cutoff_search(s, sink);
        }
      }
    }
  }
  // Near the sphere the longest vector's term of an offset is bounded by the
  // other two and the distance, so no term exceeds `terms` plus that.
  real lens[3] = {length(vec[0]), length(vec[1]), length(vec[2])};
  std::sort(lens, lens + 3);
  const real terms = -lowest * (lens[0] + lens[1]);
  int64_t u[3][3];
  bool big = false;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) big = big || !(std::fabs(s.cell[j][i]) < 1e290);
  }
  Bounded bounded(s, vec, rcut, f, cond, terms, sink);
  used = Strategy::bounded;
  if (bounded.surely_overflows()) return false;
  if (!big && std::isfinite(rcut)) {
    reduce_basis(s.cell, rcut, u);
    real red[3][3];
    reduced_vectors(s.cell, u, red);
    const int kernel = kernel_search(s, rcut, u, red, cond, terms, lig, work);
    if (kernel >= 0 || work.spent()) {
      used = Strategy::dependent;
      return kernel == 1;
    }
    lig.nlig = 0;
    // Only a basis much nearer the shortest vectors is worth the ordering
    // afterwards (the product of the lengths at least halves: same volume),
    // or one whose loops cross far fewer slabs and rows of the sphere (a
    // vector so long that the planes of the other two crowd together); an
    // unchanged basis is neither.
    const real before = length(vec[0]) * length(vec[1]) * length(vec[2]);
    const real after = length(red[0]) * length(red[1]) * length(red[2]);
    auto rows = [&](const Frame& fr) { return (2 * rcut / fr.a1 + 1) * (2 * rcut / fr.b2 + 1); };
    real fv[3][3];
    Frame fr;
    if (2 * after <= before || (reduced_frame(red, fv, fr) && rows(f) > 4 * rows(fr))) {
      Sink reduced{s, rcut, sink.threshold, lig, work, u};
      Reduced over(s, u, red, rcut, cond, terms, reduced);
      if (over.ready()) {
        const bool ok = over.run();
        if (!over.gave_up() || work.spent()) {
          used = Strategy::reduced;
          if (ok) reorder(lig);
          return ok;
        }
        lig.nlig = 0;
      }
    }
  }
  used = Strategy::bounded;
  return bounded.run();
}

}  // namespace

bool shell_search_box(const Structure& s, double rcut, const int64_t bound[3], Ligands& lig) {
  Work work{0, std::numeric_limits<int64_t>::max()};
  Sink sink{s, rcut, lower_threshold(), lig, work};
  return box_search(sink, bound);
}

SearchResult shell_search(const Structure& s, double rcut, const Geometry& g, Ligands& lig, int64_t budget) {
  Work work{0, budget};
  SearchResult r;
  const bool ok = search(s, rcut, g, lig, work, r.strategy);
  r.end = ok ? SearchEnd::complete : work.spent() ? SearchEnd::too_degenerate : SearchEnd::overflow;
  r.work = work.used;
  r.nlig = lig.nlig;
  return r;
}

void search_step(const Structure& s, double rcut, const Geometry& g, Ligands& lig, int64_t budget,
                 SearchResult* result) {
  const SearchResult r = shell_search(s, rcut, g, lig, budget);
  if (result) *result = r;
  if (r.end == SearchEnd::complete) return;
  if (r.end == SearchEnd::overflow) {
    write_record(Dest::console, 193, "(a,i9,a)",
                 {"this cutoff leads to more than", max_ligands, " neibors. too many, try smaller cutoff"});
  } else {
    // A statement of its own, next to the overflow's.
    write_record(Dest::console, 194, "(a)", {"this cell is too degenerate to search, check the lattice vectors"});
  }
  stop_with_text("error", 1);
}

void indexx(int32_t n, const double* rr, int32_t* ind) {
  for (int32_t p = 1; p <= n; ++p) ind[p] = p;
  if (n == 0) return;
  int32_t c = n / 2 + 1;
  int32_t e = n;
  for (;;) {
    int32_t h;
    double t;
    if (c > 1) {
      --c;
      h = ind[c];
      t = rr[h];
    } else {
      h = ind[e];
      t = rr[h];
      ind[e] = ind[1];
      --e;
      if (e <= 1) {
        ind[1] = h;
        return;
      }
    }
    int32_t s = c;
    int32_t j = 2 * c;
    while (j <= e) {
      if (j < e && rr[ind[j]] <= rr[ind[j + 1]]) ++j;
      if (t <= rr[ind[j]]) {
        ind[s] = ind[j];
        s = j;
        j = 2 * j;
      } else {
        j = e + 1;
      }
    }
    ind[s] = h;
  }
}

}  // namespace kestrin
