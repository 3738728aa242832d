#include "ewald/ewald_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "charge_lattices.h"
#include "cli/error.h"

namespace kestrin {
namespace {

using test::ChargeLattice;
const auto rock_salt = test::rock_salt_cube;

// The site potentials are the published Madelung constant over the nearest
// distance; an image of a site (a lattice vector away) gives the same value.
TEST(EwaldPoints, SitePotentialsOfRockSalt) {
  const double L = 4.2;
  const ChargeLattice c = rock_salt(L);
  const EwaldPoint pts[] = {{c.pos[0], 0}, {c.pos[1], 1}, {{c.pos[0][0] + 3 * L, c.pos[0][1] - L, c.pos[0][2]}, 0}};
  const PointPotentials r = ewald_at_points(c.lattice, c.pos, c.q, pts, 1e-14);
  EXPECT_NEAR(r.potential[0] * L / 2, -1.747565, 5e-7);
  EXPECT_NEAR(r.potential[1] * L / 2, 1.747565, 5e-7);
  EXPECT_NEAR(r.potential[2], r.potential[0], 1e-12);
  EXPECT_LT(r.bound, 1e-14);
}

// Between the ions the potential is the one-point sum's with a probe of no
// charge placed there (ewald.cpp, an independent implementation), at random
// points of a skewed low-symmetry cell.
TEST(EwaldPoints, AgreesWithTheOnePointSumBetweenIons) {
  const std::array<Vec3, 3> lat = {{{5.1, 0, 0}, {1.3, 4.7, 0}, {-0.8, 1.1, 6.2}}};
  const std::vector<Vec3> pos = {{0.1, 0.2, 0.3}, {2.6, 1.9, 0.4}, {1.2, 3.1, 2.9}, {3.9, 0.7, 4.1}};
  const std::vector<double> q = {2.0, -1.5, 1.0, -1.5};
  const std::vector<Vec3> probe = {{1.7, 1.1, 1.9}, {4.2, 3.3, 0.2}, {-2.0, 0.5, 5.5}, {0.3, 2.2, 3.3}};
  std::vector<EwaldPoint> pts;
  for (const Vec3& p : probe) pts.push_back({p, -1});
  const PointPotentials r = ewald_at_points(lat, pos, q, pts, 1e-13);
  for (std::size_t i = 0; i < probe.size(); ++i) {
    std::vector<Vec3> p2 = pos;
    std::vector<double> q2 = q;
    p2.push_back(probe[i]);
    q2.push_back(0.0);
    const EwaldResult one = ewald_potential(lat, p2, q2, pos.size());
    EXPECT_NEAR(r.potential[i], one.potential, 1e-10) << "point " << i;
  }
}

TEST(EwaldPoints, RefusesAPointOnAnotherIon) {
  const ChargeLattice c = rock_salt(4.0);
  const EwaldPoint pts[] = {{c.pos[1], 0}};
  try {
    ewald_at_points(c.lattice, c.pos, c.q, pts, 1e-12);
    ADD_FAILURE() << "summed";
  } catch (const cli::Error& e) {
    EXPECT_EQ(std::string(e.what()), "ion 1 lies on an image of ion 2");
  }
}

}  // namespace
}  // namespace kestrin
