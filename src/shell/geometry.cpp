// Lattice geometry: the reciprocal vectors and the printed image ranges.
#include <cmath>
#include <cstdint>
#include <limits>

#include "shell/shell.h"

namespace kestrin {

namespace {

// Past 2^63 a rounded range does not fit 64 bits and takes the value of
// the processor's invalid conversion, the least 64-bit integer.
constexpr double two_to_63 = 9223372036854775808.0;

// Rounds half away from zero to 64 bits, keeps the low 32 bits, adds 1 wrapping.
int32_t image_range(double p) {
  int64_t r;
  if (!std::isfinite(p) || std::fabs(p) >= two_to_63) {
    r = std::numeric_limits<int64_t>::min();
  } else {
    r = std::llround(p);
  }
  uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(r));
  return static_cast<int32_t>(low + 1u);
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

}  // namespace kestrin
