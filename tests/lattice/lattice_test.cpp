// The lattice basics: determinant, reciprocal vectors, inverse, the change
// of coordinates and of layout, and the units defined beside them.
#include "lattice/lattice.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "structure/units.h"

namespace kestrin {
namespace {

// a = (6, 0, 0), b = (-3, 5, 0), c = (0, 0, 10): volume 300; by hand the
// reciprocal vectors are (1/6, 0.1, 0), (0, 0.2, 0) and (0, 0, 0.1).
const Cell sheared = {{{6, 0, 0}, {-3, 5, 0}, {0, 0, 10}}};

TEST(Lattice, DeterminantIsTheSignedVolume) {
  EXPECT_EQ(determinant(sheared), 300.0);
  const Cell left = {sheared[1], sheared[0], sheared[2]};
  EXPECT_EQ(determinant(left), -300.0);
  const Cell flat = {sheared[0], sheared[1], {3, 5, 0}};
  EXPECT_EQ(determinant(flat), 0.0);
}

TEST(Lattice, ReciprocalVectorsByHand) {
  const Cell b = reciprocal(sheared);
  const Cell want = {{{1.0 / 6, 0.1, 0}, {0, 0.2, 0}, {0, 0, 0.1}}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(b[i][k], want[i][k], 1e-16) << i << k;
}

TEST(Lattice, InverseUndoesTheMatrix) {
  const Cell m = {{{2, 1, 0.5}, {-1, 3, 2}, {0.25, -2, 4}}};
  const Cell inv = inverse(m);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      double s = 0;
      for (int j = 0; j < 3; ++j) s += m[i][j] * inv[j][k];
      EXPECT_NEAR(s, i == k ? 1.0 : 0.0, 1e-15) << i << k;
    }
}

TEST(Lattice, FractionalAndCartesian) {
  // (0.5, 0.5, 0.25) of the sheared cell: 0.5 a + 0.5 b + 0.25 c by hand.
  const Vec3 xyz = frac_to_cart(sheared, {0.5, 0.5, 0.25});
  EXPECT_EQ(xyz, (Vec3{1.5, 2.5, 2.5}));
  const Vec3 back = cart_to_frac(reciprocal(sheared), xyz);
  const Vec3 want = {0.5, 0.5, 0.25};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], want[k], 1e-15);
}

TEST(Lattice, ColumnsAreTheTransposedLayout) {
  // kestrin's cell(j, i): component j of vector i.
  const double cols[3][3] = {{6, -3, 0}, {0, 5, 0}, {0, 0, 10}};
  EXPECT_EQ(from_columns(cols), sheared);
  double back[3][3];
  to_columns(sheared, back);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back[j][i], cols[j][i]);
}

// Ties go to the even neighbour; the largest doubles below and above 2^51,
// and the odd halves near it, as hand-worked values.
TEST(Lattice, NearestWholeRoundsAsNearbyint) {
  const double p51 = 2251799813685248.0;  // 2^51
  const struct {
    double x, want;
  } cases[] = {
      {0.5, 0.0},         {1.5, 2.0},          {2.5, 2.0},          {-0.5, 0.0},       {-1.5, -2.0},
      {0.49999999999999994, 0.0},              {-2.5000000000000004, -3.0},            {7.3, 7.0},
      {-7.7, -8.0},       {p51 - 0.5, p51},    {p51 - 1.5, p51 - 2}, {p51, p51},       {-p51 - 1, -p51 - 1},
      {1e300, 1e300},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nearest_whole(c.x), c.want) << c.x;
    EXPECT_EQ(nearest_whole(c.x), std::nearbyint(c.x)) << c.x;
  }
  EXPECT_TRUE(std::isnan(nearest_whole(NAN)));
}

TEST(Units, BohrFactorIsTheDecimalKestrinPrintsWith) {
  // The double nearest 0.529177, as the correctly rounded reader gives it.
  EXPECT_EQ(std::bit_cast<uint64_t>(bohr_to_angstrom), 0x3FE0EF049A9973DAULL);
  EXPECT_EQ(bohr_to_angstrom, 0.529177);
}

}  // namespace
}  // namespace kestrin
