// How the bounded search passes over slabs and rows that yield nothing:
// the least distance of their candidates, the margin it leaves, and how
// many steps that margin lets pass.
#include "shell/bounded.h"

#include <algorithm>
#include <cmath>

#include "shell/rotation.h"

namespace kestrin::shell {

namespace {

// More steps than separate any two 32-bit ones: a skip this long passes
// over every step left.
constexpr real most_skip = 8e9;
// The rounding of a sum of three real products, with room: well above
// 2^-64 of the sizes summed.
constexpr real combination_rounding = 1e-17;
// Every row within 32 bits is at most this many rows from any other.
constexpr int64_t rows_reach = int64_t{1} << 33;
// Room for the rounding of a row's phase (its base over c3 in reals, some
// 2^-64 of the terms, with room) and for scaling it to 62 bits (2^-62 of a
// turn over 2^33 rows comes to 2^-29 of c3).
constexpr real phase_rounding = 1e-16;
constexpr real phase_scaling = 0x1p-28;
// Windows wider than this share of a turn leave few rows apart: the search
// walks the rows instead.
constexpr real widest_window = 0.25;

}  // namespace

real Bounded::outer_gap(const Ion& ion, real dist) const {
  return std::isinf(reach_) ? inf() : std::max(real(0), dist - reach_ - ion.err_out);
}

real Bounded::gap(const Ion& ion, real dist) const {
  if (dist <= t_) return std::max(real(0), t_ - dist - ion.err_in);
  if (dist > reach_) return outer_gap(ion, dist);
  return 0;
}

int64_t Bounded::skip(real margin, real len) {
  if (!(margin > 0)) return 0;
  const real k = std::floor(margin / (2 * len));
  return k >= most_skip ? static_cast<int64_t>(most_skip) : static_cast<int64_t>(k);
}

real Bounded::combination(const real* u, const real* v, const real* w, int64_t m, int64_t n) {
  const real rm = static_cast<real>(m), rn = static_cast<real>(n);
  real r[3];
  real size = 0;
  for (int j = 0; j < 3; ++j) {
    r[j] = u[j] + rm * v[j] + rn * w[j];
    size += std::fabs(u[j]) + std::fabs(rm * v[j]) + std::fabs(rn * w[j]);
  }
  return std::sqrt(dot(r, r)) + size * combination_rounding;
}

int64_t Bounded::slab_skip(int64_t x1, const int* ions, int n, real margin) const {
  const int64_t plain = skip(margin, len_a_);
  if (m1_ == 0 && n1_ == 0) return plain;
  const real r1 = static_cast<real>(x1);
  const real drift2 = std::fabs(f_.a2 / f_.b2 + static_cast<real>(m1_));
  const real drift3 = std::fabs((f_.a3 + static_cast<real>(m1_) * f_.b3) / f_.c3 + static_cast<real>(n1_));
  return halve_until_fits(skip(margin, step1_), plain, ions, n, [&](const Ion& ion, real rk) {
    const real reach = ion.radius + rk * step1_;
    const real c2 = -(ion.p[1] + r1 * f_.a2) / f_.b2;
    const real h2 = rk * drift2 + reach / f_.b2 + 2;
    const real c3 = -(ion.p[2] + r1 * f_.a3 + c2 * f_.b3) / f_.c3;
    const real h3 = (std::fabs(f_.b3) * h2 + reach) / f_.c3 + rk * drift3 + 2;
    return std::fabs(c2) + h2 <= highest && std::fabs(c3) + h3 <= highest;
  });
}

int64_t Bounded::row_skip(int64_t x1, int64_t x2, const int* ions, int n, real margin) const {
  const int64_t plain = skip(margin, len_b_);
  if (n2_ == 0) return plain;
  const real r1 = static_cast<real>(x1), r2 = static_cast<real>(x2);
  const real drift3 = std::fabs(f_.b3 / f_.c3 + static_cast<real>(n2_));
  return halve_until_fits(skip(margin, step2_), plain, ions, n, [&](const Ion& ion, real rk) {
    const real reach = ion.radius + rk * step2_;
    const real c3 = -(ion.p[2] + r1 * f_.a3 + r2 * f_.b3) / f_.c3;
    return std::fabs(c3) + rk * drift3 + reach / f_.c3 + 2 <= highest;
  });
}

real Bounded::row_floor(int i, real r1, real r2, real lo, real hi) const {
  const real base = ion_[i].p[2] + r1 * f_.a3 + r2 * f_.b3;
  const real x3 = std::floor(std::clamp(-base / f_.c3, lo, hi));
  const real along = std::min(std::fabs(base + x3 * f_.c3), std::fabs(base + std::min(x3 + 1, hi) * f_.c3));
  return length(d1(i, r1), d2(i, r1, r2), along);
}

real Bounded::slab_floor(int i, real r1, real lo, real hi) const {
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

int64_t Bounded::rows_apart(int64_t x1, int64_t x2, const int* ions, int n, real& margin) {
  constexpr real scale = 0x1p62L;  // phases as 62-bit fractions of a turn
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
    const real room = phase_rounding * (std::fabs(ion.p[2]) + std::fabs(r1 * f_.a3) +
                                     (std::fabs(r2) + static_cast<real>(rows_reach)) * std::fabs(f_.b3) + f_.c3) +
                      f_.c3 * phase_scaling;
    const real window = (2 * ion.radius + room) / f_.c3;
    if (!(window < widest_window) || !std::isfinite(base)) return 0;
    const real u = base / f_.c3, v = f_.b3 / f_.c3;
    const real fu = u - std::floor(u), fv = v - std::floor(v);
    if (!std::isfinite(fu) || !std::isfinite(fv)) return 0;
    auto fixed = [&](real x) { return std::clamp(static_cast<wide>(x * scale), wide{0}, m - 1); };
    const wide a = fixed(fv), b = fixed(fu);
    const wide w = static_cast<wide>(std::ceil(window * scale)) + 1;
    // Row x2 + 1 + x sits within w of a whole turn when (a x + b + a + w) mod m <= 2 w.
    sink_.work.spend(rotation_cost);
    const wide x = first_wide(a, (b + a + w) % m, m, 0, 2 * w);
    const int64_t apart = x < 0 || x > rows_reach ? rows_reach : static_cast<int64_t>(x);
    fewest = std::min(fewest, apart);
    least = std::min(least, gap(ion, 2 * ion.radius));
  }
  if (fewest > 0) margin = std::min(margin, least);
  return fewest;
}

}  // namespace kestrin::shell
