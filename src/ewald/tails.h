// What the one-point and the many-point Ewald sums share: the cell's covering
// radius, the bounds on the neglected tails of both sums, and the search for
// the radius that brings a bound under its target.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

#include "lattice/lattice.h"

namespace kestrin::ewald {

inline constexpr double pi = std::numbers::pi;
// A cell whose volume is below this share of |a| |b| |c| has (numerically)
// coplanar vectors.
inline constexpr double flat_share = 1e-12;
// The cut-off radii grow by this share of the Gaussian's length per trial;
// the bound falls by a factor of e every few steps, so few are needed.
inline constexpr double radius_step = 0.05;

// Every point of space lies within this distance of some lattice point (the
// farthest corner of the cell centred on a lattice point).
inline double covering_radius(const Cell& v) {
  double d = 0.0;
  for (double s1 : {-1.0, 1.0})
    for (double s2 : {-1.0, 1.0}) d = std::max(d, norm(combo(v, 1.0, s1, s2)));
  return d / 2;
}

// Least r0 with bound(r0) <= target, stepping from one Gaussian length.
template <class F>
double radius_for(F bound, double unit, double target) {
  double r = unit;
  while (bound(r) > target) r += radius_step * unit;
  return r;
}

// The real-space tail beyond r: a lattice sum of the decreasing
// erfc(alpha r)/r is below the integral over |x| > r - 2D of the same
// function at |x| - D per cell volume (D the covering radius), which
// erfc(x) <= exp(-x^2) bounds in closed form.
inline double real_tail(double qabs, double vol, double alpha, double cover, double r) {
  const double g = 1.0 + cover / r;
  return qabs * 4 * pi / vol * g * g * std::exp(-alpha * alpha * r * r) / (2 * alpha * alpha);
}

// The reciprocal-space tail beyond g: the same argument on the lattice of
// G = 2 pi b, of cell volume (2 pi)^3 / V, for exp(-G^2 / 4 alpha^2) / G^2.
inline double reciprocal_tail(double qabs, double vol, double alpha, double gcover, double g) {
  const double gvol = 8 * pi * pi * pi / vol;
  const double f = 1.0 + gcover / g;
  return qabs * 4 * pi / vol * 4 * pi / gvol * f * f * 2 * alpha * alpha * std::exp(-g * g / (4 * alpha * alpha)) / g;
}

// Every vector of c times f, component by component.
inline Cell scaled(const Cell& c, double f) {
  Cell out;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) out[i][k] = f * c[i][k];
  return out;
}

// Calls visit(G, G^2) for the reciprocal vectors G = m0 g0 + m1 g1 + m2 g2
// of the box |m_i| <= gbox[i] within gc, one of each pair G and -G (they
// give the same cosine), in a fixed order.
template <class Visit>
void half_box(const Cell& gb, const double gbox[3], double gc, Visit&& visit) {
  const double gc2 = gc * gc;
  for (double m0 = 0; m0 <= gbox[0]; ++m0)
    for (double m1 = (m0 == 0 ? 0 : -gbox[1]); m1 <= gbox[1]; ++m1)
      for (double m2 = (m0 == 0 && m1 == 0 ? 1 : -gbox[2]); m2 <= gbox[2]; ++m2) {
        const Vec3 g = combo(gb, m0, m1, m2);
        const double g2 = dot(g, g);
        if (g2 > gc2) continue;
        visit(g, g2);
      }
}

// Index ranges [lo, hi] along one reciprocal direction for a sphere of radius
// rc about -shift: the translations n with |shift + n a| <= rc.
struct Range {
  double lo, hi;
};
inline Range span_of(double f, double rc, double blen) {
  return {std::ceil(-f - rc * blen), std::floor(-f + rc * blen)};
}

}  // namespace kestrin::ewald
