#include "lattice/lattice.h"

namespace kestrin {

Cell reciprocal(const Cell& c) {
  const double v = determinant(c);
  Cell b;
  for (int i = 0; i < 3; ++i) {
    const Vec3 w = cross(c[(i + 1) % 3], c[(i + 2) % 3]);
    for (int k = 0; k < 3; ++k) b[i][k] = w[k] / v;
  }
  return b;
}

Cell transpose(const Cell& m) {
  Cell t;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) t[i][k] = m[k][i];
  return t;
}

Cell inverse(const Cell& m) { return transpose(reciprocal(m)); }

Cell from_columns(const double cols[3][3]) {
  Cell c;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) c[i][k] = cols[k][i];
  return c;
}

void to_columns(const Cell& c, double cols[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) cols[k][i] = c[i][k];
}

}  // namespace kestrin
