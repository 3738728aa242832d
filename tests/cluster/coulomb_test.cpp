#include "cluster/coulomb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrin {
namespace {

// e / (4 pi epsilon_0) in V Angstrom: CODATA 2018's Hartree times its Bohr radius.
constexpr double k_coulomb = 27.211386245988 * 0.529177210903;

TEST(Coulomb, PotentialOfChargesByHand) {
  const std::vector<Vec3> pos = {{1, 0, 0}, {0, 2, 0}, {0, 0, -4}};
  const std::vector<double> q = {1, -1, 2};
  // 1/1 - 1/2 + 2/4 = 1 at the origin; without the first charge -1/2 + 1/2.
  const Potential all = coulomb_at(pos, q, Vec3{0, 0, 0});
  EXPECT_NEAR(all.volts, k_coulomb, 1e-12);
  EXPECT_NEAR(all.magnitude, 2 * k_coulomb, 1e-12);
  EXPECT_NEAR(coulomb_at(pos, q, Vec3{0, 0, 0}, 0).volts, 0.0, 1e-12);
  // At the first charge, the others: -1/sqrt(5) + 2/sqrt(17).
  EXPECT_NEAR(coulomb_at(pos, q, pos[0], 0).volts, k_coulomb * (-1 / std::sqrt(5.0) + 2 / std::sqrt(17.0)), 1e-12);
  const std::vector<Vec3> points = {{0, 0, 0}, {0, 0, 4}};
  const std::vector<double> v = coulomb_at(pos, q, points);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0], k_coulomb, 1e-12);
  // At (0, 0, 4): 1/sqrt(17) - 1/sqrt(20) + 2/8.
  EXPECT_NEAR(v[1], k_coulomb * (1 / std::sqrt(17.0) - 1 / std::sqrt(20.0) + 0.25), 1e-12);
}

// A term far below the others' rounding survives: a plain sum of 1e16, 1
// and -1e16 gives 0.
TEST(Coulomb, SumKeepsItsRounding) {
  const std::vector<Vec3> pos = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const std::vector<double> q = {1e16, 1, -1e16};
  EXPECT_EQ(coulomb_at(pos, q, Vec3{0, 0, 0}).volts, k_coulomb);
}

}  // namespace
}  // namespace kestrin
