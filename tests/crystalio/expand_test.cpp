// Expansion of sites by symmetry operators: wrapping, merging, order, and the
// occupancy rules.
#include "crystalio/expand.h"

#include <gtest/gtest.h>

namespace kestrin::crystalio {
namespace {

TEST(WrapUnit, IntoHalfOpenUnitInterval) {
  struct Case {
    double x, wrapped;
  };
  // -1e-17 + 1 rounds to 1: it must come out as 0, the same point.
  for (const Case& c : {Case{-1e-17, 0.0}, Case{1.0, 0.0}, Case{-0.25, 0.75}, Case{2.5, 0.5}, Case{0.0, 0.0},
                        Case{-3.0, 0.0}, Case{0.875, 0.875}}) {
    EXPECT_EQ(wrap_unit(c.x), c.wrapped) << c.x;
  }
}

// Cubic cell of edge 5.29177 Angstrom (10 Bohr).
Crystal cubic() {
  Crystal c;
  for (int i = 0; i < 3; ++i) c.cell[i][i] = 10.0;
  return c;
}

SymOp op(int sign, double t) {
  SymOp o{};
  for (int i = 0; i < 3; ++i) {
    o.rot[i][i] = sign;
    o.tran[i] = t;
  }
  return o;
}

TEST(ExpandSites, ImagesTogetherIdentityFirstDuplicatesMerged) {
  Crystal c = cubic();
  // Identity, inversion, and the body-centring translation of each.
  const std::vector<SymOp> ops = {op(1, 0), op(-1, 0), op(1, 0.5), op(-1, 0.5)};
  std::vector<Site> sites(2);
  sites[0] = Site{"A1", "Na", {0, 0, 0}};           // on the inversion centre: 2 images
  sites[1] = Site{"B1", "Cl", {0.1, 0.2, -1e-17}};  // general: 4 images
  expand_sites(c, sites, ops, 0.01);
  ASSERT_EQ(c.ions.size(), 6u);
  EXPECT_EQ(c.merged, 2);
  const double expect[6][3] = {{0, 0, 0}, {5, 5, 5}, {1, 2, 0}, {9, 8, 0}, {6, 7, 5}, {4, 3, 5}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(c.ions[i].label, i < 2 ? "A1" : "B1");
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.ions[i].xyz[k], expect[i][k], 1e-12) << i << k;
  }
}

TEST(ExpandSites, MergeToleranceWorksAcrossTheCellFace) {
  Crystal c = cubic();
  // Images at x = 0.0005 and x = 0.9996: 0.0009 x 5.29 Angstrom apart through the face.
  std::vector<Site> sites = {Site{"A1", "Na", {0.0005, 0.3, 0.3}}};
  SymOp mirror = op(1, 0);
  mirror.rot[0][0] = -1;
  mirror.tran[0] = -0.0001;
  expand_sites(c, sites, {op(1, 0), mirror}, 0.01);
  EXPECT_EQ(c.ions.size(), 1u);
  EXPECT_EQ(c.merged, 1);
  Crystal strict = cubic();
  expand_sites(strict, sites, {op(1, 0), mirror}, 0.001);
  EXPECT_EQ(strict.ions.size(), 2u);
}

TEST(ExpandSites, TwoSitesOnOnePositionIsAnError) {
  Crystal c = cubic();
  std::vector<Site> sites = {Site{"A1", "Na", {0, 0, 0}}, Site{"B1", "Cl", {0.5, 0.5, 0.5}}};
  try {
    expand_sites(c, sites, {op(1, 0), op(1, 0.5)}, 0.01);
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(), "sites A1 and B1 lie on one position (closer than the merge tolerance)");
  }
}

// A strongly skewed cell of the simple cubic lattice of edge 10 Bohr: a =
// (10, 0, 0), b = (200, 10, 0), c = (0, 0, 10). A site at fractional (0.2,
// 0.05, 0) lies at (12, 0.5, 0), whose nearest image of the origin is
// (10, 0, 0): 2.0616 Bohr = 1.09096 Angstrom away. Rounding the fractional
// difference sees only (12, 0.5, 0), 6.36 Angstrom.
Crystal skewed() {
  Crystal c;
  c.cell = {{{10, 0, 0}, {200, 10, 0}, {0, 0, 10}}};
  return c;
}

TEST(ExpandSites, SkewedCellMergeFindsTheNearestImage) {
  const std::vector<Site> sites = {Site{"A1", "Na", {0, 0, 0}}, Site{"B1", "Cl", {0.2, 0.05, 0}}};
  Crystal apart = skewed();
  expand_sites(apart, sites, {op(1, 0)}, 1.0);
  EXPECT_EQ(apart.ions.size(), 2u);
  Crystal close = skewed();
  try {
    expand_sites(close, sites, {op(1, 0)}, 1.2);
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(), "sites A1 and B1 lie on one position (closer than the merge tolerance)");
  }
}

TEST(SettleOccupancy, SkewedCellGroupsByTheNearestImage) {
  const std::vector<Site> sites = {Site{"A1", "Na", {0, 0, 0}, 0.5}, Site{"B1", "K", {0.2, 0.05, 0}, 0.5}};
  std::vector<std::string> notes;
  // One position within 1.2 Angstrom (one site kept), two within 1.0.
  EXPECT_EQ(settle_occupancy(sites, skewed().cell, 1.2, OccupancyRule::majority, notes).size(), 1u);
  EXPECT_EQ(settle_occupancy(sites, skewed().cell, 1.0, OccupancyRule::majority, notes).size(), 2u);
}

TEST(SettleOccupancy, StrictNamesTheSitesMajorityKeepsTheFirstLargest) {
  const Crystal c = cubic();
  std::vector<Site> sites = {Site{"Mg1", "Mg", {0, 0, 0}, 0.5}, Site{"Fe1", "Fe", {0, 0, 0}, 0.5},
                             Site{"O1", "O", {0.5, 0.5, 0.5}, 0.9995}, Site{"Li1", "Li", {0.25, 0.25, 0.25}, 0.4}};
  std::vector<std::string> notes;
  try {
    settle_occupancy(sites, c.cell, 0.01, OccupancyRule::strict, notes);
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(),
                 "partial occupancy (site occupancy): Mg1 0.5, Fe1 0.5; Li1 0.4; a fractional cell cannot be written "
                 "as ions (--occupancy=majority keeps the major species)");
  }
  const std::vector<Site> kept = settle_occupancy(sites, c.cell, 0.01, OccupancyRule::majority, notes);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].label, "Mg1");
  EXPECT_EQ(kept[1].label, "O1");  // 0.9995 is full
  EXPECT_EQ(kept[2].label, "Li1");
  EXPECT_EQ(kept[2].occ, 1.0);
  EXPECT_EQ(notes, (std::vector<std::string>{"occupancy: site Mg1 0.5 kept as full; dropped Fe1 0.5",
                                             "occupancy: site Li1 0.4 kept as full; dropped vacancy"}));
}

TEST(SettleOccupancy, MoreThanFullIsAlwaysAnError) {
  const Crystal c = cubic();
  std::vector<Site> sites = {Site{"A1", "Na", {0, 0, 0}, 1.0}, Site{"B1", "K", {0, 0, 0}, 1.0}};
  std::vector<std::string> notes;
  EXPECT_THROW(settle_occupancy(sites, c.cell, 0.01, OccupancyRule::majority, notes), InputError);
}

}  // namespace
}  // namespace kestrin::crystalio
