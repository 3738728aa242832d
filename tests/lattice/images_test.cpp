// Basis reduction and nearest images, against a brute-force enumeration on
// random skewed cells.
#include "lattice/images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace kestrin {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// Shortest |d - t| over every translation t = n a + m b + k c of `cell`, with
// no reduction: |n - f_0| is at most |b_0| r (f the fractional coordinates
// of d, b the reciprocal vectors) for every t within r of d, and the zero
// translation is within r = |d|. Only for cells near rectangular, where
// these boxes stay small.
double brute_nearest(const Cell& cell, const Vec3& d, bool skip_zero = false, double radius = -1) {
  Cell b;
  const Vec3 w = {cell[1][1] * cell[2][2] - cell[1][2] * cell[2][1], cell[1][2] * cell[2][0] - cell[1][0] * cell[2][2],
                  cell[1][0] * cell[2][1] - cell[1][1] * cell[2][0]};
  const double vol = cell[0][0] * w[0] + cell[0][1] * w[1] + cell[0][2] * w[2];
  for (int i = 0; i < 3; ++i) {
    const Vec3& u = cell[(i + 1) % 3];
    const Vec3& v = cell[(i + 2) % 3];
    b[i] = {(u[1] * v[2] - u[2] * v[1]) / vol, (u[2] * v[0] - u[0] * v[2]) / vol, (u[0] * v[1] - u[1] * v[0]) / vol};
  }
  const double r = radius >= 0 ? radius : std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  long lo[3], hi[3];
  for (int i = 0; i < 3; ++i) {
    const double f = b[i][0] * d[0] + b[i][1] * d[1] + b[i][2] * d[2];
    const double len = std::sqrt(b[i][0] * b[i][0] + b[i][1] * b[i][1] + b[i][2] * b[i][2]);
    lo[i] = static_cast<long>(std::floor(f - len * r)) - 1;
    hi[i] = static_cast<long>(std::ceil(f + len * r)) + 1;
  }
  double best = inf;
  for (long n = lo[0]; n <= hi[0]; ++n)
    for (long m = lo[1]; m <= hi[1]; ++m)
      for (long k = lo[2]; k <= hi[2]; ++k) {
        if (skip_zero && n == 0 && m == 0 && k == 0) continue;
        double s = 0;
        for (int x = 0; x < 3; ++x) {
          const double p = d[x] - (n * cell[0][x] + m * cell[1][x] + k * cell[2][x]);
          s += p * p;
        }
        best = std::min(best, std::sqrt(s));
      }
  return best;
}

// A random cell near rectangular (the base, for brute_nearest), and the same
// lattice in a basis far from reduced: the base skewed by three shears with
// whole multipliers up to 4, which keep the determinant.
struct Skewed {
  Cell base, cell;
};

Skewed random_skewed_cell(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> comp(-1.0, 1.0), len(3.0, 12.0);
  std::uniform_int_distribution<int> mult(-4, 4);
  Skewed s;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) s.base[i][k] = 0.3 * len(rng) * comp(rng);
    s.base[i][i] += len(rng);
  }
  s.cell = s.base;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const int p = mult(rng), q = mult(rng);
    for (int x = 0; x < 3; ++x) s.cell[i][x] += p * s.cell[j][x] + q * s.cell[k][x];
  }
  return s;
}

// Whether v is a whole combination of the rows of `cell` (to rounding).
bool in_lattice(const Cell& cell, const Vec3& v) {
  const Vec3 f = cart_to_frac(reciprocal(cell), v);
  for (double x : f)
    if (std::fabs(x - std::nearbyint(x)) > 1e-9) return false;
  return true;
}

TEST(ReduceBasis, SameLatticeAndHandednessHoldsTheShortestVector) {
  std::mt19937_64 rng(7);
  for (int t = 0; t < 200; ++t) {
    const Skewed s = random_skewed_cell(rng);
    const Cell r = minkowski_reduce(s.cell);
    EXPECT_NEAR(determinant(r), determinant(s.base), 1e-9 * std::fabs(determinant(s.base))) << t;
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(in_lattice(s.base, r[i])) << t;
      EXPECT_TRUE(in_lattice(r, s.base[i])) << t;
    }
    // Minkowski: the shortest reduced vector is the shortest non-zero translation.
    const double shortest = std::min({norm(r[0]), norm(r[1]), norm(r[2])});
    EXPECT_NEAR(shortest, brute_nearest(s.base, {0, 0, 0}, true, shortest), 1e-9) << t;
  }
}

// Three vectors of length 1 at 120 degrees, lifted by 0.01 each: every pair
// is already reduced, but their sum (0, 0, 0.03) is far shorter.
TEST(ReduceBasis, NeedsTheSumOfAllThree) {
  const double h = std::sqrt(3.0) / 2;
  const Cell c = {{{1, 0, 0.01}, {-0.5, h, 0.01}, {-0.5, -h, 0.01}}};
  const Cell r = minkowski_reduce(c);
  EXPECT_NEAR(std::min({norm(r[0]), norm(r[1]), norm(r[2])}), 0.03, 1e-12);
  EXPECT_NEAR(Images(c).shortest(), 0.03, 1e-12);
}

TEST(Images, NearestMatchesBruteForceOnRandomSkewedCells) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(-15.0, 15.0);
  std::uniform_int_distribution<int> cells(-3, 3);
  for (int t = 0; t < 100; ++t) {
    const Skewed s = random_skewed_cell(rng);
    const Images im(s.cell);
    ASSERT_FALSE(im.flat());
    for (int p = 0; p < 10; ++p) {
      // A point near the origin, moved some cells away in the skewed basis:
      // the same nearest image.
      const Vec3 d0 = {u(rng), u(rng), u(rng)};
      const Vec3 d = sub(d0, combo(s.cell, cells(rng), cells(rng), cells(rng)));
      const double want = brute_nearest(s.base, d0);
      const Vec3 n = im.nearest(d);
      EXPECT_NEAR(norm(n), want, 1e-9) << t << " " << p;
      EXPECT_TRUE(in_lattice(s.base, sub(d, n))) << t << " " << p;
      EXPECT_NEAR(im.nearest_within(d, want * 1.001), want, 1e-9) << t << " " << p;
      EXPECT_EQ(im.nearest_within(d, want * 0.999), inf) << t << " " << p;
    }
    const double edge = std::min({norm(s.base[0]), norm(s.base[1]), norm(s.base[2])});
    EXPECT_NEAR(im.shortest(), brute_nearest(s.base, {0, 0, 0}, true, edge), 1e-9) << t;
  }
}

// The simple cubic lattice of edge 1 in the basis (1, 0, 0), (20, 1, 0),
// (0, 0, 1). The point (0.4, 0.45, 0) is its own nearest image; rounding its
// fractional coordinates (-8.6, 0.45, 0) would give (9.4, 0.45, 0).
TEST(Images, SkewedBasisWhereRoundingMisses) {
  const Cell c = {{{1, 0, 0}, {20, 1, 0}, {0, 0, 1}}};
  const Vec3 d = {0.4, 0.45, 0};
  const Images im(c);
  EXPECT_EQ(im.nearest(d), d);
  const Vec3 far = im.nearest({10.4, 3.45, -2});
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(far[k], d[k], 1e-13) << k;
  EXPECT_EQ(im.nearest_within(d, 0.7), norm(d));
  EXPECT_EQ(im.nearest_within(d, 0.6), inf);
  EXPECT_EQ(im.shortest(), 1.0);
  // Rounding in the basis as given: (9.4, 0.45, 0), trusted only below
  // 1/2 over the longest reciprocal vector, |(1, -20, 0)| = sqrt(401).
  const Vec3 r = im.rounded(d);
  EXPECT_NEAR(r[0], 9.4, 1e-13);
  EXPECT_NEAR(r[1], 0.45, 1e-13);
  EXPECT_NEAR(im.rounding_radius(), 0.5 / std::sqrt(401.0), 1e-10);  // less a hair of room
}

TEST(Images, FlatCellHasNoAnswers) {
  const Images im(Cell{{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}});
  EXPECT_TRUE(im.flat());
  EXPECT_TRUE(std::isnan(im.nearest({0.1, 0.2, 0.3})[0]));
  EXPECT_EQ(im.nearest_within({0.1, 0.2, 0.3}, 1.0), inf);
  EXPECT_EQ(im.shortest(), inf);
  EXPECT_TRUE(Images(Cell{}).flat());
}

}  // namespace
}  // namespace kestrin
