// The pairs of ions within reach, which kestrin-import warns about.
#include "crystalio/assign.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrin::crystalio {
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
TEST(PairsWithin, SkewedCellFindsTheNearestImage) {
  Crystal c;
  c.cell = {{{10, 0, 0}, {200, 10, 0}, {0, 0, 10}}};
  c.ions = {ion("Na", 0, 0, 0), ion("Cl", 2, 0.5, 0), ion("K", 5, 5, 5)};
  const std::vector<IonPair> p = pairs_within(c, 2.0);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].i, 0u);
  EXPECT_EQ(p[0].j, 1u);
  EXPECT_NEAR(p[0].r, std::sqrt(4.25) * 0.529177, 1e-12);
}

// Two ions some 2.5e9 Bohr out along a long, skewed vector, 217280.14 Bohr
// apart along c = (0, 0, 8.38868658...): 25902 steps of c leave 3.615951
// Bohr (worked in exact fractions). Their own fractional coordinates would
// carry the rounding of their distance from the origin; the difference does
// not.
TEST(PairsWithin, FarIonsInASkewedCellKeepTheirDistance) {
  Crystal c;
  c.cell = {{{17.007541899969198, 1.6828962710019519, 5.6691806333230659},
             {0, 13.018819789975755, 2455236204.5213604},
             {0, 0, 8.3886865831281394}}};
  c.ions = {ion("O", 16.148207499570084, 2455236204.5213604, 241830.23827566201),
            ion("O", 16.148207499570084, 2455236204.5213604, 24550.094350283554)};
  const std::vector<IonPair> p = pairs_within(c, 3.0);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NEAR(p[0].r, 3.615950806615235 * 0.529177, 1e-6);
}

// Through the cell face: 9.5 Bohr apart in the cell, 0.5 Bohr as images.
TEST(PairsWithin, ImageAcrossTheFaceAndClusterWithout) {
  Crystal c;
  c.cell = {{{10, 0, 0}, {0, 10, 0}, {0, 0, 10}}};
  c.ions = {ion("Na", 0.25, 5, 5), ion("Cl", 9.75, 5, 5)};
  std::vector<IonPair> p = pairs_within(c, 6.0);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NEAR(p[0].r, 0.5 * 0.529177, 1e-12);
  c.cluster = true;
  p = pairs_within(c, 6.0);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NEAR(p[0].r, 9.5 * 0.529177, 1e-12);
  EXPECT_TRUE(pairs_within(c, 5.0).empty());
}

}  // namespace
}  // namespace kestrin::crystalio
