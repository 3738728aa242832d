// Each strategy of the shell search pinned by a table of cells with their
// stored strategy, end and count, and every strategy against the
// independent reference on seeded random cells of each kind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "reference.h"
#include "shell_support.h"
#include "visit_bound.h"
#include "whole_run.h"

namespace kestrin {
namespace {

using shell_test::add_ion;
using shell_test::set_cell;
using shell_test::Vec;

constexpr double inf = std::numeric_limits<double>::infinity();

struct Row {
  const char* name;
  Vec a, b, c;
  std::vector<std::pair<const char*, Vec>> ions;
  double rcut;
  Strategy strategy;
  SearchEnd end;
  int32_t nlig;      // images, worked out by hand (complete searches only)
  int64_t max_work;  // the units the search may take: its visits stay few
};

// Counts by hand:
//  - cubic 5, rcut 5.5: the 6 neighbours at 5 (the next, at 7.07, are out);
//  - 0.5 Bohr c under a 5 by 5 square, rcut 1.2: 0.5 and 1.0 either way, 4;
//  - c = (5000, 0, 5), that is c + 1000 a of the cubic cell: the same lattice, 6;
//  - a far Cl 2.5 Bohr off a lattice point 5e6 Bohr out: its images at
//    2.5 either way along x, 2;
//  - c zero: ranges 1, and the 4 images at 5 in the plane each under
//    i3 = -1, 0, 1: 12.
const Row rows[] = {
    {"usual crystal", {5, 0, 0}, {0, 5, 0}, {0, 0, 5}, {{"Na", {0, 0, 0}}}, 5.5, Strategy::bounded,
     SearchEnd::complete, 6, 10000},
    {"thin cell", {5, 0, 0}, {0, 5, 0}, {0, 0, 0.5}, {{"Na", {0, 0, 0}}}, 1.2, Strategy::bounded,
     SearchEnd::complete, 4, 10000},
    {"skewed basis", {5, 0, 0}, {0, 5, 0}, {5000, 0, 5}, {{"Na", {0, 0, 0}}}, 5.5, Strategy::reduced,
     SearchEnd::complete, 6, 200000},
    {"far unwrapped ion", {5, 0, 0}, {0, 5, 0}, {0, 0, 5}, {{"Na", {0, 0, 0}}, {"Cl", {5000002.5, 0, 0}}}, 3,
     Strategy::bounded, SearchEnd::complete, 2, 10000},
    // c equal to a: the volume is rounding alone (exactly dependent small
    // vectors give a zero volume and the printed box instead).
    {"dependent cell, cutoff short of b", {10.6, 3.2921218e20, 218000000000768}, {0, 0.005863754, 0},
     {10.6, 3.2921218e20, 218000000000768}, {{"Zn", {0, 0, 0}}}, 0.005, Strategy::dependent, SearchEnd::complete,
     0, 100000},
    {"dependent cell, images recur", {10.6, 3.2921218e20, 218000000000768}, {0, 0.005863754, 0},
     {10.6, 3.2921218e20, 218000000000768}, {{"Zn", {0, 0, 0}}}, 8, Strategy::dependent, SearchEnd::overflow, -1,
     1000000},
    {"zero vector: the printed box", {5, 0, 0}, {0, 5, 0}, {0, 0, 0}, {{"Na", {0, 0, 0}}}, 5.5, Strategy::box,
     SearchEnd::complete, 12, 1000},
    // A 4.6e-210 Bohr vector: no usable frame, and at this cutoff the third
    // range wraps negative, so the printed box is empty; found by fuzzing,
    // where walking the box's 4e9 empty rows took minutes uncounted.
    {"wrapped range: an empty printed box", {10.6, 3.2921218002146014e+20, 0}, {0, 4.5636814649083928e-210, 0},
     {1.3378520245862276e-312, -1, -6}, {{"Na", {0, 0, 0}}}, 3162277660168.8794, Strategy::box,
     SearchEnd::complete, 0, 10},
    {"infinite cutoff, ion at infinity", {5, 0, 0}, {0, 5, 0}, {0, 0, 5}, {{"Na", {0, 0, 0}}, {"Cl", {inf, 0, 0}}},
     inf, Strategy::infinite_cutoff, SearchEnd::overflow, -1, 1000000},
    {"overflow", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {{"Na", {0, 0, 0}}}, 100, Strategy::bounded,
     SearchEnd::overflow, -1, 1000000},
};

TEST(Strategy, EachCellTakesItsStoredPath) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto s = shell_test::new_structure();
    set_cell(s->cell, row.a, row.b, row.c);
    for (const auto& [el, p] : row.ions) add_ion(*s, el, p[0], p[1], p[2]);
    auto lig = shell_test::new_ligands();
    const Geometry g = lattice_geometry(s->cell, row.rcut);
    const SearchResult r = shell_search(*s, row.rcut, g, *lig);
    EXPECT_STREQ(shell_test::strategy_name(r.strategy), shell_test::strategy_name(row.strategy));
    EXPECT_STREQ(shell_test::end_name(r.end), shell_test::end_name(row.end));
    if (row.end == SearchEnd::complete) {
      EXPECT_EQ(r.nlig, row.nlig);
    }
    EXPECT_LE(r.work, row.max_work);
    shell_test::expect_visits_within_bound(r, s.get(), &g);
  }
}

// Seeded random cells of every kind against the reference, wherever its
// boxes are small enough to walk.
enum class Kind { usual, thin, skewed, dependent, far_ion, count };

void random_cell(shell_test::Rng& rng, Kind kind, Structure& s, double& rcut) {
  Vec v[3];
  const double a = rng.uniform(3, 9);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[i][j] = (i == j ? a : 0) + rng.uniform(-1.5, 1.5);
  rcut = rng.uniform(1, 12);
  switch (kind) {
    case Kind::thin: {
      const double f = std::pow(10.0, rng.uniform(-3, -1));
      for (double& x : v[2]) x *= f;
      rcut = rng.uniform(0.01, 3);
      break;
    }
    case Kind::skewed: {
      const double m = std::round(std::pow(10.0, rng.uniform(1, 5)));
      for (int j = 0; j < 3; ++j) v[2][j] += m * v[0][j];
      break;
    }
    case Kind::dependent:
      for (int j = 0; j < 3; ++j) v[2][j] = v[0][j] - v[1][j];
      break;
    default:
      break;
  }
  set_cell(s.cell, v[0], v[1], v[2]);
  const int n = static_cast<int>(rng.uniform(1, 4.99));
  const char* symbols[] = {"Na", "Cl", "O ", "F ", "Zn"};
  for (int i = 0; i < n; ++i) {
    Vec p{0, 0, 0};
    if (i > 0) {
      for (int j = 0; j < 3; ++j) p[j] = rng.uniform(-a, a);
      if (kind == Kind::far_ion) p[0] += std::round(rng.uniform(-1e6, 1e6)) * v[0][0];
    }
    add_ion(s, symbols[i], p[0], p[1], p[2], 1.0);
  }
}

TEST(Strategy, SameAsTheReferenceOnRandomCells) {
  shell_test::Rng rng(20261216);
  auto lig = shell_test::new_ligands();
  int compared = 0;
  for (int t = 0; t < 400; ++t) {
    const Kind kind = static_cast<Kind>(t % static_cast<int>(Kind::count));
    auto s = shell_test::new_structure();
    double rcut;
    random_cell(rng, kind, *s, rcut);
    const reference::Outcome want = reference::enumerate(*s, rcut);
    if (!want.affordable) continue;
    const Geometry g = lattice_geometry(s->cell, rcut);
    const SearchResult r = shell_search(*s, rcut, g, *lig);
    EXPECT_EQ(reference::compare(want, r.end, *lig), "") << "case " << t << "\n"
                                                          << shell_test::describe_input(*s, rcut);
    shell_test::expect_visits_within_bound(r, s.get(), &g);
    ++compared;
  }
  EXPECT_GT(compared, 300);  // the boxes of most cells are small
}

}  // namespace
}  // namespace kestrin
