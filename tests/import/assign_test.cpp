// The closest pair of ions, which kestrin-import warns about.
#include "import/assign.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrin::import {
namespace {

Ion ion(const char* el, double x, double y, double z) {
  Ion i;
  i.el = el;
  i.xyz[0] = x;
  i.xyz[1] = y;
  i.xyz[2] = z;
  return i;
}

// The simple cubic lattice of edge 10 Bohr in a strongly skewed basis: a =
// (10, 0, 0), b = (200, 10, 0), c = (0, 0, 10). The ion at (2, 0.5, 0) has
// fractional coordinates (-0.8, 0.05, 0); rounding them takes it to (12, 0.5,
// 0), but the nearest image of the origin is (0, 0, 0), sqrt(4.25) Bohr away.
TEST(ClosestPair, SkewedCellFindsTheNearestImage) {
  Crystal c;
  c.cell = {{{10, 0, 0}, {200, 10, 0}, {0, 0, 10}}};
  c.ions = {ion("Na", 0, 0, 0), ion("Cl", 2, 0.5, 0), ion("K", 5, 5, 5)};
  std::size_t i = 9, j = 9;
  EXPECT_NEAR(closest_pair(c, i, j), std::sqrt(4.25) * 0.529177, 1e-12);
  EXPECT_EQ(i, 0u);
  EXPECT_EQ(j, 1u);
}

// Through the cell face: 9.5 Bohr apart in the cell, 0.5 Bohr as images.
TEST(ClosestPair, ImageAcrossTheFaceAndClusterWithout) {
  Crystal c;
  c.cell = {{{10, 0, 0}, {0, 10, 0}, {0, 0, 10}}};
  c.ions = {ion("Na", 0.25, 5, 5), ion("Cl", 9.75, 5, 5)};
  std::size_t i = 9, j = 9;
  EXPECT_NEAR(closest_pair(c, i, j), 0.5 * 0.529177, 1e-12);
  c.cluster = true;
  EXPECT_NEAR(closest_pair(c, i, j), 9.5 * 0.529177, 1e-12);
  c.ions.pop_back();
  EXPECT_EQ(closest_pair(c, i, j), INFINITY);
}

}  // namespace
}  // namespace kestrin::import
