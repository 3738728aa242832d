#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "embed/array.h"
#include "embed/check.h"
#include "thrown.h"

namespace kestrin::embed {
namespace {

constexpr double bohr = 0.529177;  // Angstrom, kestrin's factor

// Rock salt, a = 4.212 Angstrom: shells at 2.106 (6 O), 2.978 (12 Mg),
// 3.648 (8 O), 4.212 (6 Mg), ...
Crystal rock_salt() {
  const double a = 4.212 / bohr, h = a / 2;
  Crystal c;
  c.cell = {{{a, 0, 0}, {0, a, 0}, {0, 0, a}}};
  const Vec3 mg[] = {{0, 0, 0}, {0, h, h}, {h, 0, h}, {h, h, 0}};
  const Vec3 o[] = {{h, 0, 0}, {h, h, h}, {0, 0, h}, {0, h, 0}};
  for (const Vec3& p : mg) c.ions.push_back({"Mg", "", p, 2.0});
  for (const Vec3& p : o) c.ions.push_back({"O", "", p, -2.0});
  return c;
}

// A radius takes a shell within 1e-5 Angstrom beyond it whole, and no
// shell is ever split between zones.
TEST(Zones, WholeShells) {
  const Array a = build_array(rock_salt(), 9.0);
  struct Case {
    double r_qm, width;
    std::size_t qm, boundary;
  };
  const Case cases[] = {
      {2.105, 0, 1, 0},            // below the first shell
      {2.106 - 5e-6, 0, 7, 0},     // just short of it: the shell is taken
      {2.106 + 0.1, 0, 7, 0},      //
      {2.2, 0.8, 7, 12},           // the 12 Mg at 2.978 are boundary cations
      {2.2, 1.5, 7, 12},           // the 8 O at 3.648 are not cations
      {2.2, 2.1, 7, 18},           // the 6 Mg at 4.212 join
  };
  for (const Case& c : cases) {
    const Zones z = make_zones(a, c.r_qm, c.width, 6.0);
    EXPECT_EQ(z.qm.size(), c.qm) << c.r_qm;
    EXPECT_EQ(z.boundary.size(), c.boundary) << c.r_qm << " " << c.width;
    // Equal distances (within 1e-5) share the zone, a boundary shell's
    // anions (fixed) aside.
    for (std::size_t i = 0; i < a.pos.size(); ++i)
      for (std::size_t j = i + 1; j < a.pos.size(); ++j) {
        if (std::fabs(a.dist[i] - a.dist[j]) > 1e-5 || a.q[i] != a.q[j]) continue;
        ASSERT_EQ(z.of[i], z.of[j]) << a.dist[i];
      }
  }
  // Beyond the array, whose outermost shell is at 2.106 sqrt 18 = 8.935.
  EXPECT_EQ(test::thrown_with_status([&] { make_zones(a, 9.5, 0, 0); }),
            "status 1: the quantum region is larger than the array: --qm 9.5 reaches its outermost whole shell, at "
            "8.935 Angstrom; give a larger --radius");
}

// The array keeps whole shells: the 9 Angstrom sphere ends on a shell, and
// every centre of the crystal within it is there (count by hand: the
// rock-salt points n a/2 with |n|^2 <= (2 x 9 / 4.212)^2 = 18.26, n != 0).
TEST(Zones, ArrayHoldsEveryIonOfItsSphere) {
  const Array a = build_array(rock_salt(), 9.0);
  long expected = 0;
  for (int x = -5; x <= 5; ++x)
    for (int y = -5; y <= 5; ++y)
      for (int z = -5; z <= 5; ++z) expected += x * x + y * y + z * z <= 18;
  EXPECT_EQ(static_cast<long>(a.pos.size()), expected);
  EXPECT_NEAR(a.radius, 2.106 * std::sqrt(18.0), 1e-9);
}

// The check points' numbers: the top 53 bits of a word over 2^53.
TEST(Zones, UnitIntervalFromTheTopBits) {
  EXPECT_EQ(unit_interval(0), 0.0);
  EXPECT_EQ(unit_interval(uint64_t{1} << 63), 0.5);
  EXPECT_EQ(unit_interval(~uint64_t{0}), 1.0 - std::ldexp(1.0, -53));
  EXPECT_EQ(unit_interval((uint64_t{1} << 11) - 1), 0.0);  // the low 11 bits are dropped
}

}  // namespace
}  // namespace kestrin::embed
