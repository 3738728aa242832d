#include "lattice/images.h"

#include <algorithm>
#include <limits>

namespace kestrin {

namespace {

// Reduction ends after a few rounds on any cell a structure file can hold;
// the cap only keeps a pathological one (a non-finite component) finite.
constexpr int max_reduce_rounds = 1000;
// Translations one search looks at before it settles for the best so far. A
// reduced basis needs a few dozen; only input far beyond any crystal
// (positions some 1e300 Bohr from the cell) comes near this.
constexpr int64_t max_visits = int64_t{1} << 20;
// Relative room on a squared search radius for the roundings of the bounds
// (each some 1e-16 relative): far more than they need, and it only adds
// candidates, whose exact lengths then decide.
constexpr double search_room = 1e-9;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The lattice a reduction starts from, to check each step against: a step
// that rounding spoils (a vector of 1e44 Bohr combined with ones of a few)
// changes the volume grossly, or leaves coefficients far from whole. The
// roundings of a sound step, even in a strongly skewed basis, stay far below
// this share.
constexpr double lattice_room = 1e-3;

struct Start {
  double det;
  Cell recip;
};

// Whether v_i replaced by t still spans the starting lattice, to rounding.
bool keeps_lattice(const Start& s, Cell v, int i, const Vec3& t) {
  v[i] = t;
  if (!(std::fabs(determinant(v) - s.det) <= lattice_room * std::fabs(s.det))) return false;
  for (double x : cart_to_frac(s.recip, t))
    if (!(std::fabs(x - std::nearbyint(x)) <= lattice_room)) return false;
  return true;
}

// v_i less the nearest whole multiple of v_k, for every ordered pair, while
// that shortens it.
bool pair_pass(const Start& s, Cell& v) {
  bool changed = false;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) {
      if (i == k) continue;
      const double m = std::nearbyint(dot(v[i], v[k]) / dot(v[k], v[k]));
      if (!std::isfinite(m) || m == 0.0) continue;
      const Vec3 t = {v[i][0] - m * v[k][0], v[i][1] - m * v[k][1], v[i][2] - m * v[k][2]};
      if (!(dot(t, t) < dot(v[i], v[i])) || !keeps_lattice(s, v, i, t)) continue;
      v[i] = t;
      changed = true;
    }
  }
  return changed;
}

// v_i plus or minus both other vectors, where that shortens it.
bool triple_pass(const Start& s, Cell& v) {
  bool changed = false;
  for (int i = 0; i < 3; ++i) {
    const Vec3& a = v[(i + 1) % 3];
    const Vec3& b = v[(i + 2) % 3];
    for (double p : {1.0, -1.0}) {
      for (double q : {1.0, -1.0}) {
        Vec3 t;
        for (int k = 0; k < 3; ++k) t[k] = v[i][k] + p * a[k] + q * b[k];
        if (!(dot(t, t) < dot(v[i], v[i])) || !keeps_lattice(s, v, i, t)) continue;
        v[i] = t;
        changed = true;
      }
    }
  }
  return changed;
}

bool finite(const Cell& c) {
  for (const Vec3& v : c)
    for (double x : v)
      if (!std::isfinite(x)) return false;
  return true;
}

}  // namespace

Cell minkowski_reduce(Cell c) {
  const Start s{determinant(c), reciprocal(c)};
  for (int round = 0; round < max_reduce_rounds; ++round) {
    if (pair_pass(s, c)) continue;
    if (!triple_pass(s, c)) break;
  }
  return c;
}

Images::Images(const Cell& cell) : cell_(cell) {
  red_ = minkowski_reduce(cell);
  recip_ = reciprocal(red_);
  for (int i = 0; i < 3; ++i) recip_len_[i] = norm(recip_[i]);
  for (int k = 0; k < 3; ++k) {
    gs_[k] = red_[k];
    for (int j = 0; j < k; ++j) {
      mu_[k][j] = dot(red_[k], gs_[j]) / gs2_[j];
      for (int x = 0; x < 3; ++x) gs_[k][x] -= mu_[k][j] * gs_[j][x];
    }
    gs2_[k] = dot(gs_[k], gs_[k]);
  }
  given_recip_ = reciprocal(cell);
  const double widest = std::max({norm(given_recip_[0]), norm(given_recip_[1]), norm(given_recip_[2])});
  rounding_radius_ = (0.5 - search_room) / widest;
  flat_ = !(finite(cell) && finite(red_) && finite(recip_) && finite(gs_) && gs2_[0] > 0 && gs2_[1] > 0 &&
            gs2_[2] > 0 && determinant(red_) != 0.0);
  if (flat_ || !std::isfinite(rounding_radius_)) rounding_radius_ = 0;
}

void Images::search(const Vec3& d, double r, bool skip_zero, Vec3& best, double& best_len) const {
  // Shift d by the rounded translation first, so that the bounds below work
  // on coordinates of order one whatever the size of d.
  const Vec3 f = cart_to_frac(recip_, d);
  const Vec3 t = {std::nearbyint(f[0]), std::nearbyint(f[1]), std::nearbyint(f[2])};
  const Vec3 d1 = sub(d, combo(red_, t[0], t[1], t[2]));
  double y[3];
  for (int k = 0; k < 3; ++k) y[k] = dot(d1, gs_[k]) / gs2_[k];
  const double r2 = r * r * (1 + search_room);
  if (!std::isfinite(r2) || !std::isfinite(y[0] + y[1] + y[2])) return;

  // |d1 - sum n_i red_i|^2 is the sum over k of (c_k - n_k)^2 |gs_k|^2, where
  // c_k depends only on the n_i of the outer layers (i > k).
  int64_t visits = 0;
  const double w2 = std::sqrt(r2 / gs2_[2]);
  for (double n2 = std::ceil(y[2] - w2); n2 <= std::floor(y[2] + w2); ++n2) {
    const double rem2 = r2 - (y[2] - n2) * (y[2] - n2) * gs2_[2];
    if (++visits > max_visits) return;
    if (rem2 < 0) continue;
    const double c1 = y[1] - n2 * mu_[2][1];
    const double w1 = std::sqrt(rem2 / gs2_[1]);
    for (double n1 = std::ceil(c1 - w1); n1 <= std::floor(c1 + w1); ++n1) {
      const double rem1 = rem2 - (c1 - n1) * (c1 - n1) * gs2_[1];
      if (++visits > max_visits) return;
      if (rem1 < 0) continue;
      const double c0 = y[0] - n1 * mu_[1][0] - n2 * mu_[2][0];
      const double w0 = std::sqrt(rem1 / gs2_[0]);
      for (double n0 = std::ceil(c0 - w0); n0 <= std::floor(c0 + w0); ++n0) {
        if (++visits > max_visits) return;
        const double m0 = t[0] + n0, m1 = t[1] + n1, m2 = t[2] + n2;
        if (skip_zero && m0 == 0 && m1 == 0 && m2 == 0) continue;
        const Vec3 p = sub(d, combo(red_, m0, m1, m2));
        const double len = norm(p);
        if (len < best_len) {
          best = p;
          best_len = len;
        }
      }
    }
  }
}

double Images::first_guess(const Vec3& d, Vec3& best) const {
  best = d;
  double len = norm(d);
  const Vec3 f = cart_to_frac(recip_, d);
  const Vec3 p = sub(d, combo(red_, std::nearbyint(f[0]), std::nearbyint(f[1]), std::nearbyint(f[2])));
  if (const double l = norm(p); l < len) {
    best = p;
    len = l;
  }
  return len;
}

Vec3 Images::nearest(const Vec3& d) const {
  if (flat_) return {nan, nan, nan};
  Vec3 best;
  double len = first_guess(d, best);
  search(d, len, false, best, len);
  return best;
}

double Images::nearest_within(const Vec3& d, double r) const {
  if (flat_) return inf;
  // Every translation t within r of d has |b_i . (d - t)| <= |b_i| r: where
  // that leaves no whole number on some axis, no image is that near. Most
  // questions with a small r end here.
  const Vec3 f = cart_to_frac(recip_, d);
  for (int i = 0; i < 3; ++i) {
    const double w = recip_len_[i] * r * (1 + search_room);
    if (std::floor(f[i] + w) < std::ceil(f[i] - w)) return inf;
  }
  Vec3 best;
  double len = first_guess(d, best);
  search(d, std::min(r, len), false, best, len);
  return len <= r ? len : inf;
}

double Images::shortest() const {
  if (flat_) return inf;
  const double r = std::min({norm(red_[0]), norm(red_[1]), norm(red_[2])});
  Vec3 best{};
  double len = inf;
  search(Vec3{}, r, true, best, len);
  return len;
}

}  // namespace kestrin
