// Basis reduction (LLL) under the metric of the search.
#include "shell/basis.h"

#include <algorithm>
#include <cmath>

#include "lattice/rounding.h"

namespace kestrin::shell {

namespace {

// Rounds of reduction: three vectors settle in a few dozen unless rounding
// makes them swap back and forth.
constexpr int most_rounds = 1000;
// The Lovasz condition's factor: near 1 for a strongly reduced basis.
constexpr real lovasz = 0.99;

}  // namespace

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

void lll_reduce(const double cell[3][3], double rcut, int64_t u[3][3]) {
  // Coefficients past 2^52 make reduced vectors that double-double sums
  // could no longer hold exactly.
  constexpr int64_t cap = int64_t{1} << 52;
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 3; ++j) u[k][j] = k == j;
  }
  int k = 1;
  for (int iter = 0; k < 3 && iter <= most_rounds; ++iter) {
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
    if (bb[k] >= (lovasz - mu[k][k - 1] * mu[k][k - 1]) * bb[k - 1]) {
      ++k;
    } else {
      for (int t = 0; t < 3; ++t) std::swap(u[t][k], u[t][k - 1]);
      k = std::max(k - 1, 1);
    }
  }
}

bool reduced_frame(const real red[3][3], real fv[3][3], Frame& f) {
  for (int l = 0; l < 3; ++l) {
    for (int j = 0; j < 3; ++j) fv[l][j] = red[2 - l][j];
  }
  real cond;
  return make_frame(fv, f, cond);
}

bool box_steps(const wide x[3], const wide step[3], wide& lo, wide& hi) {
  // Unbounded until a coordinate bounds it: past any 64-bit quotient.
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

}  // namespace kestrin::shell
