// The check's random points: where they fall, and that a region almost all
// within its ions' clearance ends the draw instead of drawing for ever.
#include "embed/check.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrin::embed {
namespace {

// A shell about a centre at the origin and one ion inside it: every point
// lies in the shell and 0.1 Angstrom clear of both.
TEST(CheckPoints, InTheShellAndClearOfTheIons) {
  const std::vector<Point> ions = {{0, 0, 0}, {2.5, 0, 0}};
  std::mt19937_64 g(default_seed);
  const std::vector<Point> p = check_points(g, 1000, 2.2, 3.0, ions);
  ASSERT_EQ(p.size(), 1000u);
  for (const Point& x : p) {
    const double r = std::hypot(x[0], x[1], x[2]);
    EXPECT_GT(r, 2.2);
    EXPECT_LE(r, 3.0);
    EXPECT_GE(std::hypot(x[0] - 2.5, x[1], x[2]), 0.1);
  }
}

// Spheres about an ion at the origin. The share of a candidate kept is the
// cube's share in the sphere, pi/6, times the clear shell's, 1 - (0.1/R)^3:
// 7.8e-4 at R = 0.10005, below the 1/1000 the draw allows, and 1.6e-3 at
// 0.1001 (some 640 candidates a point, well within 1000); 0 at 0.1.
TEST(CheckPoints, BoundedDraws) {
  struct Case {
    double radius;
    std::size_t points;
  };
  const Case cases[] = {{0.1, 0}, {0.10005, 0}, {0.1001, 1000}, {1.0, 1000}};
  for (const Case& c : cases) {
    std::mt19937_64 g(default_seed);
    EXPECT_EQ(check_points(g, 1000, 0.0, c.radius, {{0, 0, 0}}).size(), c.points) << c.radius;
  }
}

}  // namespace
}  // namespace kestrin::embed
