#include "ewald/ewald.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "charge_lattices.h"
#include "cli/error.h"

namespace kestrin {
namespace {

using test::caesium_chloride;
using test::ChargeLattice;
using test::rock_salt;
using test::zinc_blende;

double potential(const ChargeLattice& c, double width = 0.0, std::size_t centre = 0) {
  return ewald_potential(c.lattice, c.pos, c.q, centre, width).potential;
}

// Published Madelung constants referred to the shortest cation-anion distance
// d: the potential at a cation is -M / d in atomic units.
TEST(Ewald, MadelungConstantsOfTextbookLattices) {
  struct Case {
    const char* name;
    ChargeLattice c;
    double d;
    double m;
  };
  const double L = 7.3;
  const Case cases[] = {
      {"rock salt", rock_salt(L), L / 2, 1.747565},
      {"caesium chloride", caesium_chloride(L), L * std::sqrt(3.0) / 2, 1.762675},
      {"zinc blende", zinc_blende(L), L * std::sqrt(3.0) / 4, 1.638055},
  };
  for (const Case& k : cases) {
    const double m = -potential(k.c) * k.d;
    EXPECT_NEAR(m, k.m, 5e-7 * k.m) << k.name;
    // At the anion the potential is the same with the opposite sign.
    EXPECT_NEAR(potential(k.c, 0.0, 1) * k.d, k.m, 5e-7 * k.m) << k.name;
  }
}

// A lattice of unit charges in a uniform neutralising background: the
// potential at a site of the simple cubic lattice of edge L is
// -2.8372974794806 / L (the published constant of that Wigner lattice).
TEST(Ewald, ChargedCellGetsTheNeutralisingBackground) {
  const double L = 5.0;
  const ChargeLattice c{{{{L, 0, 0}, {0, L, 0}, {0, 0, L}}}, {{1, 2, 3}}, {1}};
  const EwaldResult r = ewald_potential(c.lattice, c.pos, c.q, 0);
  EXPECT_TRUE(r.background);
  EXPECT_NEAR(r.potential * L, -2.8372974794806, 1e-9);
  EXPECT_FALSE(ewald_potential(rock_salt(L).lattice, rock_salt(L).pos, rock_salt(L).q, 0).background);
}

// The sum is a property of the crystal alone: the Gaussian width, the basis
// chosen for the cell and the size of the cell must not show beyond 1e-9.
TEST(Ewald, InvariantUnderWidthBasisAndSupercell) {
  const double L = 8.1;
  // A less symmetric crystal than the textbook ones, so that nothing cancels
  // by symmetry: rock salt with the anion moved off its site, charges 2 and -2.
  ChargeLattice base = rock_salt(L);
  base.pos[1] = {L / 2 + 0.31, L / 2 - 0.17, L / 2 + 0.05};
  base.q = {2, -2};
  const double ref = potential(base);
  ASSERT_NE(ref, 0.0);

  const double alpha = std::sqrt(std::acos(-1.0)) / std::cbrt(L * L * L / 4);
  EXPECT_NEAR(potential(base, alpha / 2), ref, 1e-9 * std::fabs(ref));
  EXPECT_NEAR(potential(base, alpha * 2), ref, 1e-9 * std::fabs(ref));

  // a' = a + 2b, b' = b + c, c' = a + 2b + c: determinant 1 (unimodular).
  ChargeLattice skew = base;
  const auto& v = base.lattice;
  for (int i = 0; i < 3; ++i) {
    skew.lattice[0][i] = v[0][i] + 2 * v[1][i];
    skew.lattice[1][i] = v[1][i] + v[2][i];
    skew.lattice[2][i] = v[0][i] + 2 * v[1][i] + v[2][i];
  }
  // The ions at other images of themselves, as a file in that basis may hold them.
  for (int i = 0; i < 3; ++i) skew.pos[1][i] += v[0][i] - v[2][i];
  EXPECT_NEAR(potential(skew), ref, 1e-9 * std::fabs(ref));

  // A 2 x 1 x 3 supercell, the centre ion still first.
  ChargeLattice super;
  super.lattice = {{{2 * v[0][0], 2 * v[0][1], 2 * v[0][2]}, v[1], {3 * v[2][0], 3 * v[2][1], 3 * v[2][2]}}};
  for (int i0 = 0; i0 < 2; ++i0)
    for (int i2 = 0; i2 < 3; ++i2)
      for (std::size_t j = 0; j < 2; ++j) {
        Vec3 p = base.pos[j];
        for (int k = 0; k < 3; ++k) p[k] += i0 * v[0][k] + i2 * v[2][k];
        super.pos.push_back(p);
        super.q.push_back(base.q[j]);
      }
  EXPECT_NEAR(potential(super), ref, 1e-9 * std::fabs(ref));
}

TEST(Ewald, RefusesCellsItCannotSum) {
  const double L = 6.0;
  struct Case {
    const char* name;
    ChargeLattice c;
    const char* error;
  };
  const Case cases[] = {
      {"coplanar vectors", {{{{L, 0, 0}, {0, L, 0}, {L, L, 0}}}, {{0, 0, 0}}, {1}},
       "the cell has no volume (its lattice vectors are coplanar)"},
      {"two ions on one site", {{{{L, 0, 0}, {0, L, 0}, {0, 0, L}}}, {{0, 0, 0}, {1, 1, 1}, {L + 1, 1, 1}}, {1, -1, 1}},
       "ions 2 and 3 coincide"},
      {"needle cell", {{{{1e4 * L, 0, 0}, {0, 1e-3 * L, 0}, {0, 0, L}}}, {{0, 0, 0}, {0.5, 0, 0}}, {1, -1}},
       "the cell needs more than 400000000 terms for its Ewald sum (vectors too unequal or ions too close)"},
  };
  for (const Case& k : cases) {
    try {
      ewald_potential(k.c.lattice, k.c.pos, k.c.q, 0);
      ADD_FAILURE() << k.name << ": summed";
    } catch (const cli::Error& e) {
      EXPECT_EQ(std::string(e.what()), k.error) << k.name;
      EXPECT_EQ(e.file, "") << k.name;
    }
  }
}

}  // namespace
}  // namespace kestrin
