// Lattice maths for every program: vectors, the cell, its determinant,
// inverse and reciprocal vectors, and the change between fractional and
// Cartesian coordinates. Nearest images and basis reduction: images.h.
//
// Layout: a Cell holds its lattice vectors as rows, cell[i] is vector i (a, b,
// c) and cell[i][k] its Cartesian component k (x, y, z). Each vector is then
// one contiguous Vec3 that can be passed, reduced or combined whole, and the
// rows read as files write them, one vector a line. kestrin's run state
// (`Structure::cell`) keeps the column layout its exact search was written
// for; `from_columns` and `to_columns` are the only crossings.
//
// Coordinates: a Vec3 named `xyz` or `d` is Cartesian (Bohr unless stated);
// one named `frac` is fractional, in units of the cell's vectors. The two
// meet only through frac_to_cart and cart_to_frac.
#pragma once

#include <array>
#include <cmath>

#include "lattice/rounding.h"

namespace kestrin {

using Vec3 = std::array<double, 3>;
using Cell = std::array<Vec3, 3>;

inline double dot(const Vec3& u, const Vec3& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
inline double norm(const Vec3& u) { return std::sqrt(dot(u, u)); }
inline Vec3 sub(const Vec3& u, const Vec3& v) { return {u[0] - v[0], u[1] - v[1], u[2] - v[2]}; }
inline Vec3 cross(const Vec3& u, const Vec3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// The lattice point n0 a + n1 b + n2 c; whole n give a translation.
inline Vec3 combo(const Cell& c, double n0, double n1, double n2) {
  Vec3 r;
  for (int k = 0; k < 3; ++k) r[k] = n0 * c[0][k] + n1 * c[1][k] + n2 * c[2][k];
  return r;
}

// a . (b x c): the signed volume, negative for a left-handed cell, zero when
// the vectors are coplanar.
inline double determinant(const Cell& c) { return dot(c[0], cross(c[1], c[2])); }

// Rows b_i with a_i . b_j = 1 for i = j and 0 otherwise (no factor 2 pi):
// b_i = (a_{i+1} x a_{i+2}) / V, each component divided by V. A cell without
// volume gives infinities or NaN.
Cell reciprocal(const Cell& c);

// The matrix inverse of m (rows by columns); that of a Cell (rows = vectors)
// is the transpose of its reciprocal vectors.
Cell inverse(const Cell& m);

Cell transpose(const Cell& m);

// Fractional to Cartesian: frac[0] a + frac[1] b + frac[2] c.
inline Vec3 frac_to_cart(const Cell& c, const Vec3& frac) { return combo(c, frac[0], frac[1], frac[2]); }

// Cartesian to fractional, given the cell's reciprocal vectors: b_i . xyz.
inline Vec3 cart_to_frac(const Cell& recip, const Vec3& xyz) {
  return {dot(recip[0], xyz), dot(recip[1], xyz), dot(recip[2], xyz)};
}

// kestrin's column layout, cols[k][i] = component k of vector i, and back.
Cell from_columns(const double cols[3][3]);
void to_columns(const Cell& c, double cols[3][3]);

}  // namespace kestrin
