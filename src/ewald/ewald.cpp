#include "ewald/ewald.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace kestrin {

namespace {

// The neglected terms of both sums stay below this share of sum |q| / d_min.
constexpr double tail_share = 1e-12;
// Ions nearer than this are one site written twice: no crystal has them, and
// the potential between them would swamp every other figure.
constexpr double coincide_bohr = 1e-6;
// A cell whose volume is below this share of |a| |b| |c| has (numerically)
// coplanar vectors.
constexpr double flat_share = 1e-12;
// Pairwise size reduction of the basis ends long before this on any cell that
// a structure file can hold; the cap only keeps a pathological one finite.
constexpr int max_reduce_rounds = 1000;
// The cut-off radii grow by this share of the Gaussian's length per trial;
// the bound falls by a factor of e every few steps, so few are needed.
constexpr double radius_step = 0.05;

constexpr double pi = std::numbers::pi;

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }
Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 combo(const std::array<Vec3, 3>& v, double n0, double n1, double n2) {
  Vec3 r;
  for (int i = 0; i < 3; ++i) r[i] = n0 * v[0][i] + n1 * v[1][i] + n2 * v[2][i];
  return r;
}

using Basis = std::array<Vec3, 3>;

// Shortens each vector by whole multiples of the others until none gets
// shorter. The lattice is the same; the sums' boxes and the covering radius
// below shrink to what the crystal needs, whatever basis the file used.
Basis reduce(Basis v) {
  for (int round = 0; round < max_reduce_rounds; ++round) {
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 3; ++k) {
        if (i == k) continue;
        const double m = std::nearbyint(dot(v[i], v[k]) / dot(v[k], v[k]));
        if (m == 0.0) continue;
        const Vec3 t = {v[i][0] - m * v[k][0], v[i][1] - m * v[k][1], v[i][2] - m * v[k][2]};
        if (dot(t, t) >= dot(v[i], v[i])) continue;
        v[i] = t;
        changed = true;
      }
    }
    if (!changed) break;
  }
  return v;
}

// Every point of space lies within this distance of some lattice point (the
// farthest corner of the cell centred on a lattice point).
double covering_radius(const Basis& v) {
  double d = 0.0;
  for (double s1 : {-1.0, 1.0})
    for (double s2 : {-1.0, 1.0}) d = std::max(d, norm(combo(v, 1.0, s1, s2)));
  return d / 2;
}

// The shortest distance between any two ions, or between an ion and its own
// image, looked for among the 27 cells around the nearest image in the
// reduced basis; returns the pair when two ions coincide.
struct Nearest {
  double d = INFINITY;
  std::size_t i = 0, j = 0;
};

Nearest nearest_pair(const Basis& a, const Basis& b, std::span<const Vec3> pos) {
  Nearest best;
  auto visit = [&](const Vec3& d0, std::size_t i, std::size_t j) {
    const double f0 = std::nearbyint(dot(b[0], d0)), f1 = std::nearbyint(dot(b[1], d0)),
                 f2 = std::nearbyint(dot(b[2], d0));
    for (int n0 = -1; n0 <= 1; ++n0)
      for (int n1 = -1; n1 <= 1; ++n1)
        for (int n2 = -1; n2 <= 1; ++n2) {
          if (i == j && f0 + n0 == 0 && f1 + n1 == 0 && f2 + n2 == 0) continue;
          const Vec3 p = sub(d0, combo(a, f0 + n0, f1 + n1, f2 + n2));
          const double r = norm(p);
          if (r < best.d) best = {r, i, j};
        }
  };
  for (std::size_t i = 0; i < pos.size(); ++i)
    for (std::size_t j = i; j < pos.size(); ++j) visit(sub(pos[j], pos[i]), i, j);
  return best;
}

// Least r0 with bound(r0) <= target, stepping from one Gaussian length.
template <class F>
double radius_for(F bound, double unit, double target) {
  double r = unit;
  while (bound(r) > target) r += radius_step * unit;
  return r;
}

// Index ranges [lo, hi] along one reciprocal direction for a sphere of radius
// rc about -shift: the translations n with |shift + n a| <= rc.
struct Range {
  double lo, hi;
};
Range span_of(double f, double rc, double blen) { return {std::ceil(-f - rc * blen), std::floor(-f + rc * blen)}; }
double count(const Range& r) { return std::max(0.0, r.hi - r.lo + 1); }

}  // namespace

EwaldResult ewald_potential(const std::array<Vec3, 3>& lattice, std::span<const Vec3> pos,
                            std::span<const double> q, std::size_t centre, double width) {
  EwaldResult res;
  const std::size_t n = pos.size();
  if (q.size() != n || centre >= n) {
    res.error = "the centre is not one of the ions";
    return res;
  }
  const Basis a = reduce(lattice);
  const double vol = std::fabs(dot(a[0], cross(a[1], a[2])));
  if (!(vol > flat_share * norm(a[0]) * norm(a[1]) * norm(a[2]))) {
    res.error = "the cell has no volume (its lattice vectors are coplanar)";
    return res;
  }
  // Reciprocal vectors without 2 pi, as for the fractional coordinates.
  Basis b = {cross(a[1], a[2]), cross(a[2], a[0]), cross(a[0], a[1])};
  const double sv = dot(a[0], b[0]);
  for (auto& v : b)
    for (double& x : v) x /= sv;

  const Nearest near = nearest_pair(a, b, pos);
  if (near.d < coincide_bohr) {
    res.error = "ions " + std::to_string(near.i + 1) + " and " + std::to_string(near.j + 1) + " coincide";
    return res;
  }
  double qabs = 0.0, qtot = 0.0;
  for (double x : q) {
    qabs += std::fabs(x);
    qtot += x;
  }
  if (qabs == 0.0) return res;

  const double alpha = width > 0.0 ? width : std::sqrt(pi) / std::cbrt(vol);
  const double target = 0.5 * tail_share * qabs / near.d;

  // Real space: a lattice sum of the decreasing erfc(alpha r)/r beyond rc is
  // below the integral over |x| > rc - 2D of the same function at |x| - D
  // per cell volume (D the covering radius), which
  // erfc(x) <= exp(-x^2) bounds in closed form.
  const double cover = covering_radius(a);
  const double r0 = radius_for(
      [&](double r) {
        const double g = 1.0 + cover / r;
        return qabs * 4 * pi / vol * g * g * std::exp(-alpha * alpha * r * r) / (2 * alpha * alpha);
      },
      1.0 / alpha, target);
  const double rc = r0 + 2 * cover;

  // Reciprocal space: the same argument on the lattice of G = 2 pi b, of cell
  // volume (2 pi)^3 / V, for exp(-G^2 / 4 alpha^2) / G^2.
  Basis gb;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) gb[i][k] = 2 * pi * b[i][k];
  const double gcover = covering_radius(gb);
  const double gvol = 8 * pi * pi * pi / vol;
  const double g0 = radius_for(
      [&](double g) {
        const double f = 1.0 + gcover / g;
        return qabs * 4 * pi / vol * 4 * pi / gvol * f * f * 2 * alpha * alpha *
               std::exp(-g * g / (4 * alpha * alpha)) / g;
      },
      2.0 * alpha, target);
  const double gc = g0 + 2 * gcover;

  double blen[3], alen[3];
  for (int i = 0; i < 3; ++i) {
    blen[i] = norm(b[i]);
    alen[i] = norm(a[i]);
  }
  std::vector<Vec3> d(n);
  for (std::size_t j = 0; j < n; ++j) d[j] = sub(pos[j], pos[centre]);

  // Refuse before summing when the boxes hold too many terms.
  double real_terms = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    double c = 1.0;
    for (int i = 0; i < 3; ++i) c *= count(span_of(dot(b[i], d[j]), rc, blen[i]));
    real_terms += c;
  }
  double gbox[3], recip_terms = static_cast<double>(n);
  for (int i = 0; i < 3; ++i) {
    gbox[i] = std::floor(gc * alen[i] / (2 * pi));
    recip_terms *= 2 * gbox[i] + 1;
  }
  if (real_terms + recip_terms > static_cast<double>(max_ewald_terms)) {
    res.error = "the cell needs more than " + std::to_string(max_ewald_terms) +
                " terms for its Ewald sum (vectors too unequal or ions too close)";
    return res;
  }

  double real = 0.0;
  const double rc2 = rc * rc;
  for (std::size_t j = 0; j < n; ++j) {
    Range r[3];
    for (int i = 0; i < 3; ++i) r[i] = span_of(dot(b[i], d[j]), rc, blen[i]);
    for (double n0 = r[0].lo; n0 <= r[0].hi; ++n0)
      for (double n1 = r[1].lo; n1 <= r[1].hi; ++n1)
        for (double n2 = r[2].lo; n2 <= r[2].hi; ++n2) {
          if (j == centre && n0 == 0 && n1 == 0 && n2 == 0) continue;
          const Vec3 t = combo(a, n0, n1, n2);
          const Vec3 p = {d[j][0] + t[0], d[j][1] + t[1], d[j][2] + t[2]};
          const double r2 = dot(p, p);
          if (r2 > rc2) continue;
          const double rr = std::sqrt(r2);
          real += q[j] * std::erfc(alpha * rr) / rr;
          ++res.terms;
        }
  }

  // G and -G give the same cosine: half the box, counted twice.
  double recip = 0.0;
  const double gc2 = gc * gc;
  for (double m0 = 0; m0 <= gbox[0]; ++m0)
    for (double m1 = (m0 == 0 ? 0 : -gbox[1]); m1 <= gbox[1]; ++m1)
      for (double m2 = (m0 == 0 && m1 == 0 ? 1 : -gbox[2]); m2 <= gbox[2]; ++m2) {
        const Vec3 g = combo(gb, m0, m1, m2);
        const double g2 = dot(g, g);
        if (g2 > gc2) continue;
        double s = 0.0;
        for (std::size_t j = 0; j < n; ++j) s += q[j] * std::cos(dot(g, d[j]));
        recip += 2 * std::exp(-g2 / (4 * alpha * alpha)) / g2 * s;
        res.terms += static_cast<int64_t>(n);
      }
  recip *= 4 * pi / vol;

  const double self = -2 * alpha / std::sqrt(pi) * q[centre];
  // The G = 0 term of a charged cell in a uniform background of opposite charge.
  const double background = -pi * qtot / (vol * alpha * alpha);
  res.background = std::fabs(qtot) > neutral_share * qabs;
  res.potential = real + recip + self + background;
  return res;
}

}  // namespace kestrin
