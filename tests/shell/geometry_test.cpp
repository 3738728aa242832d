// Reciprocal vectors, their lengths and the image ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "shell/shell.h"
#include "shell_support.h"

namespace kestrin {
namespace {

using shell_test::bits;
using shell_test::set_cell;
using shell_test::Vec;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

Geometry geometry_of(const Vec& a, const Vec& b, const Vec& c, double rcut) {
  double cell[3][3];
  set_cell(cell, a, b, c);
  return lattice_geometry(cell, rcut);
}

Geometry cubic(double edge, double rcut) { return geometry_of({edge, 0, 0}, {0, edge, 0}, {0, 0, edge}, rcut); }

TEST(Recip, WorkedExampleCell) {
  double cell[3][3];
  set_cell(cell, {6, 0, 0}, {-3, 5, 0}, {0, 0, 10});
  double rcell[3][3];
  recip(cell, rcell);
  // b1 = b x c / V = (50, 30, 0) / 300, b2 = (0, 60, 0) / 300, b3 = (0, 0, 30) / 300.
  EXPECT_EQ(rcell[0][0], 50.0 / 300.0);
  EXPECT_EQ(rcell[1][0], 0.1);
  EXPECT_EQ(rcell[2][0], 0.0);
  EXPECT_EQ(rcell[0][1], 0.0);
  EXPECT_EQ(rcell[1][1], 0.2);
  EXPECT_EQ(rcell[2][1], 0.0);
  EXPECT_EQ(rcell[0][2], 0.0);
  EXPECT_EQ(rcell[1][2], 0.0);
  EXPECT_EQ(rcell[2][2], 0.1);
}

TEST(Recip, ReadsOnlyItsInput) {
  double cell[3][3];
  set_cell(cell, {6, 0, 0}, {-3, 5, 0}, {0, 0, 10});
  double copy[3][3];
  set_cell(copy, {6, 0, 0}, {-3, 5, 0}, {0, 0, 10});
  double rcell[3][3];
  for (auto& row : rcell)
    for (double& x : row) x = nan;
  recip(cell, rcell);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(bits(cell[j][i]), bits(copy[j][i]));
      EXPECT_FALSE(std::isnan(rcell[j][i])) << "element " << j << "," << i << " not written";
    }
}

TEST(Recip, DualToTheLatticeVectors) {
  shell_test::Rng rng(20240601);
  for (int t = 0; t < 200; ++t) {
    double cell[3][3];
    for (auto& row : cell)
      for (double& x : row) x = rng.uniform(-10, 10);
    double rcell[3][3];
    recip(cell, rcell);
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) {
        double dot = 0.0;
        for (int j = 0; j < 3; ++j) dot += cell[j][i] * rcell[j][k];
        EXPECT_NEAR(dot, i == k ? 1.0 : 0.0, 1e-9) << "a_" << i << " . b_" << k << " in case " << t;
      }
  }
}

// Every element and every length to the last bit, on cells where rounding
// shows (a general cell, huge and tiny vectors together, a nearly dependent
// cell): multiplying by 1/V, summing in another order or fusing a product
// changes some of them. The values were worked out apart from this code, in
// double arithmetic in the documented order (cross products with each
// product rounded, a . (b x c) summed left to right, then a true division).
TEST(Recip, ElementsAndLengthsBitExact) {
  struct Case {
    double cell[3][3], rcell[3][3], len[3];
  } const cases[] = {
      {{{7.3, -2.1, 0.4}, {1.9, 6.7, -3.3}, {0.2, 2.9, 9.1}},
       {{0.12725845879073794, -0.032382893894155745, 0.0075229341247147336},
        {0.03656831527769008, 0.11969944344719964, -0.038949675720045825},
        {0.007667259000009021, 0.04483091438828804, 0.09543482378834757}},
       {0.1326301016987309, 0.13185757264343792, 0.1033512330262899}},
      {{{10.6, 0.0, 10.6}, {330000000000.0, 0.006, 330000000000.0}, {220000000000000.0, 0.0, 8211.0}},
       {{-3.521012006992477e-12, -5188679245283.02, 0.09433962264503044},
        {-0.0, 166.66666666666666, -0.0},
        {4.5454545456241946e-15, -0.0, -4.5454545456241946e-15}},
       {3.5210149409711707e-12, 5188679245283.02, 0.09433962264503044}},
      {{{-4.599982, 31.616720378578677, 30.288189619811956},
        {-2.553956269, 8.430430738984626, 5.038994123},
        {2.7232664518537995, -3.511811101, 1.6977396676168066}},
       {{-52778024.271777086, -29776015.27454508, 23066482.25091835},
        {263890121.33288795, 148880076.41109833, -115332411.13351524},
        {158334072.95347193, 89328045.7441448, -69199446.54974945}},
       {312239002.4342795, 176157281.97912353, 136463149.10661322}},
  };
  for (const Case& c : cases) {
    double got[3][3];
    recip(c.cell, got);
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) EXPECT_EQ(bits(got[j][i]), bits(c.rcell[j][i])) << "rcell " << j << " " << i;
    const Geometry g = lattice_geometry(c.cell, 5.0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bits(g.len[i]), bits(c.len[i])) << "L" << i + 1;
  }
}

TEST(LatticeGeometry, WorkedExample) {
  const Geometry g = geometry_of({6, 0, 0}, {-3, 5, 0}, {0, 0, 10}, 7.0);
  const double l1 = std::sqrt(((50.0 / 300.0) * (50.0 / 300.0) + 0.1 * 0.1) + 0.0 * 0.0);
  EXPECT_EQ(g.len[0], l1);
  EXPECT_NEAR(g.len[0], 0.194365, 1e-6);
  EXPECT_EQ(g.len[1], 0.2);
  EXPECT_EQ(g.len[2], 0.1);
  EXPECT_EQ(g.n[0], 2);
  EXPECT_EQ(g.n[1], 2);
  EXPECT_EQ(g.n[2], 2);
}

TEST(LatticeGeometry, CubicMgOCell) {
  const Geometry g = cubic(7.8, 4.0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(g.len[i], 0.128205, 1e-6);
    EXPECT_EQ(g.n[i], 2);
  }
}

// Cubic edge 2 gives L = 0.5 exactly, so p = rcut / 2 with no rounding; edge
// 1 gives L = 1 and p = rcut.
struct RangeCase {
  double edge;
  double rcut;
  int32_t range;
};

class Ranges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(Ranges, RoundHalfAwayLow32BitsPlusOne) {
  const RangeCase c = GetParam();
  const Geometry g = cubic(c.edge, c.rcut);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g.n[i], c.range) << "edge " << c.edge << " rcut " << shell_test::fmt(c.rcut);
}

constexpr int32_t i32_min = std::numeric_limits<int32_t>::min();
constexpr int32_t i32_max = std::numeric_limits<int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Products, Ranges,
    ::testing::Values(
        // Halves go away from zero; anything below 0.5 rounds to 0.
        RangeCase{2, 1.0, 2}, RangeCase{2, 3.0, 3}, RangeCase{2, 5.0, 4}, RangeCase{2, 0.0, 1},
        RangeCase{2, 0.5, 1}, RangeCase{2, 0.9999999999999999, 1},  // p = 0.49999999999999994
        RangeCase{2, 2.9999999999999996, 2},                          // p just below 1.5
        RangeCase{2, -0.0, 1}, RangeCase{2, -0.5, 1}, RangeCase{2, -1.0, 0}, RangeCase{2, -3.0, -1},
        RangeCase{2, -5.0, -2},
        // Exact integers past 2^52 must not pick up a half on the way.
        RangeCase{1, 4503599627370497.0, 2},  // 2^52 + 1: low bits 1
        // Only the low 32 bits of the 64-bit rounding survive, and the +1 wraps.
        RangeCase{1, 2147483646.0, i32_max}, RangeCase{1, 2147483646.5, i32_min},
        RangeCase{1, 2147483647.0, i32_min}, RangeCase{1, 4294967295.0, 0}, RangeCase{1, 4294967296.0, 1},
        RangeCase{1, 4294967301.0, 6}, RangeCase{1, 3298534895673.0, 12346},  // 3 * 2^40 + 12345
        RangeCase{1, -4294967301.0, -4}, RangeCase{1, 9223372036854774784.0, -1023},  // largest below 2^63
        // From 2^63 on, and for NaN and infinities, the rounding yields INT64_MIN: range 1.
        RangeCase{1, 9223372036854775808.0, 1}, RangeCase{1, -9223372036854775808.0, 1}, RangeCase{1, 1e300, 1},
        RangeCase{1, inf, 1}, RangeCase{1, -inf, 1}, RangeCase{1, nan, 1}));

TEST(LatticeGeometry, LeftHandedCellKeepsLengthsAndRanges) {
  const Vec a{6, 0, 0}, b{-3, 5, 0}, c{0, 0, 10};
  const Vec minus_c{-0.0, -0.0, -10}, minus_a{-6, -0.0, -0.0};
  const Geometry right = geometry_of(a, b, c, 7.0);
  for (const Geometry& left : {geometry_of(a, b, minus_c, 7.0), geometry_of(minus_a, b, c, 7.0)}) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(bits(left.len[i]), bits(right.len[i])) << "L" << i + 1;
      EXPECT_EQ(left.n[i], right.n[i]);
    }
  }
  // Only the column that belongs to the reversed vector changes sign.
  double cell[3][3], rcell[3][3], flipped[3][3], rflipped[3][3];
  set_cell(cell, a, b, c);
  set_cell(flipped, a, b, minus_c);
  recip(cell, rcell);
  recip(flipped, rflipped);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(rflipped[j][0], rcell[j][0]);
    EXPECT_EQ(rflipped[j][1], rcell[j][1]);
    EXPECT_EQ(rflipped[j][2], -rcell[j][2]);
  }
}

TEST(LatticeGeometry, SwappedVectorsSwapLengthsAndRanges) {
  // Chosen so that the three ranges differ: p = 2.449, 2.52, 1.26.
  const Vec a{6, 0, 0}, b{-3, 5, 0}, c{0, 0, 10};
  const Geometry g = geometry_of(a, b, c, 12.6);
  const Geometry s = geometry_of(b, a, c, 12.6);
  EXPECT_DOUBLE_EQ(s.len[0], g.len[1]);
  EXPECT_DOUBLE_EQ(s.len[1], g.len[0]);
  EXPECT_DOUBLE_EQ(s.len[2], g.len[2]);
  EXPECT_EQ(g.n[0], 3);
  EXPECT_EQ(g.n[1], 4);
  EXPECT_EQ(g.n[2], 2);
  EXPECT_EQ(s.n[0], g.n[1]);
  EXPECT_EQ(s.n[1], g.n[0]);
  EXPECT_EQ(s.n[2], g.n[2]);
  const Geometry g7 = geometry_of(a, {0, 0, 10}, b, 7.0);
  EXPECT_EQ(g7.len[1], 0.1);
  EXPECT_EQ(g7.len[2], 0.2);
}

TEST(LatticeGeometry, ZeroVolumeCellGivesRangesOne) {
  const Vec cases[][3] = {
      {{6, 0, 0}, {-3, 5, 0}, {0, 0, 0}},    // a zero vector
      {{6, 0, 0}, {-3, 5, 0}, {12, 0, 0}},   // two parallel vectors
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},     // nothing at all
      {{1, 2, 3}, {4, 5, 6}, {5, 7, 9}},     // c = a + b
  };
  for (const auto& v : cases) {
    for (double rcut : {7.0, 0.0, 1e6}) {
      const Geometry g = geometry_of(v[0], v[1], v[2], rcut);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g.n[i], 1) << "b=" << shell_test::fmt_vec(v[1]) << " c=" << shell_test::fmt_vec(v[2]);
        EXPECT_FALSE(std::isfinite(g.len[i])) << "L" << i + 1 << " = " << g.len[i];
      }
    }
  }
}

TEST(LatticeGeometry, NegativeCutoff) {
  const Geometry g = geometry_of({6, 0, 0}, {-3, 5, 0}, {0, 0, 10}, -7.0);
  EXPECT_EQ(g.n[0], 0);   // p = -1.36
  EXPECT_EQ(g.n[1], 0);   // p = -1.4
  EXPECT_EQ(g.n[2], 0);   // p = -0.7
  EXPECT_EQ(g.len[0], geometry_of({6, 0, 0}, {-3, 5, 0}, {0, 0, 10}, 7.0).len[0]);
  const Geometry far = geometry_of({6, 0, 0}, {-3, 5, 0}, {0, 0, 10}, -30.0);
  EXPECT_EQ(far.n[0], -5);  // p = -5.83
  EXPECT_EQ(far.n[1], -5);  // p = -6
  EXPECT_EQ(far.n[2], -2);  // p = -3
}

TEST(LatticeGeometry, ClusterBox) {
  struct {
    double rcut;
    int32_t range;
  } const table[] = {{0.0, 1}, {7.0, 1}, {49.99, 1}, {50.0, 2}, {100.0, 2}, {149.99, 2}, {150.0, 3}};
  for (const auto& row : table) {
    const Geometry g = cubic(100.0, row.rcut);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(g.len[i], 0.01);
      EXPECT_EQ(g.n[i], row.range) << "rcut " << row.rcut;
    }
  }
}

}  // namespace
}  // namespace kestrin
