// Cells with one lattice vector far shorter than the others, and ions well
// outside the cell: the search passes over whole empty slabs and rows at
// once there, and must still find exactly what a plain enumeration finds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "shell/shell.h"
#include "shell/shell_support.h"
#include "structure/structure.h"

namespace kestrin {
namespace {

using shell_test::Vec;

Vec random_direction(shell_test::Rng& rng, double len) {
  for (;;) {
    Vec v{rng.uniform(-1, 1), rng.uniform(-1, 1), rng.uniform(-1, 1)};
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (n > 0.2 && n <= 1) return {v[0] * len / n, v[1] * len / n, v[2] * len / n};
  }
}

TEST(ShortVector, SameAsAWideEnumeration) {
  shell_test::Rng rng(0x5eed0003);
  auto s = shell_test::new_structure();
  auto fast = shell_test::new_ligands();
  auto slow = shell_test::new_ligands();
  int compared = 0, with_ligands = 0;
  for (int t = 0; t < 400 && compared < 150; ++t) {
    Vec v[3];
    const int shortest = rng.below(3);
    for (int k = 0; k < 3; ++k) {
      v[k] = random_direction(rng, k == shortest ? std::pow(10.0, rng.uniform(-5.5, -2.5)) : rng.uniform(2, 8));
    }
    shell_test::set_cell(s->cell, v[0], v[1], v[2]);
    double rcell[3][3];
    recip(s->cell, rcell);
    s->nat = 0;
    const int nat = 1 + rng.below(4);
    // Fractional positions: far along the long vectors, very far along the short one.
    double frac[max_ions + 1][3] = {};
    for (int i = 1; i <= nat; ++i) {
      for (int k = 0; k < 3; ++k) {
        const double spread = k == shortest ? 3000.0 : 2.5;
        frac[i][k] = i == 1 ? rng.uniform(0, 1) : rng.uniform(-spread, spread);
      }
      double x[3];
      for (int j = 0; j < 3; ++j) x[j] = frac[i][0] * v[0][j] + frac[i][1] * v[1][j] + frac[i][2] * v[2][j];
      shell_test::add_ion(*s, i % 2 ? "Na" : "Cl", x[0], x[1], x[2], i % 2 ? 1.0 : -1.0);
    }
    const double rcut = std::pow(10.0, rng.uniform(-4.2, 0.3));
    const Geometry g = lattice_geometry(s->cell, rcut);
    int64_t lo[3], hi[3];
    double size = nat;
    for (int k = 0; k < 3; ++k) {
      double reach_lo = 0, reach_hi = 0;
      for (int i = 2; i <= nat; ++i) {
        reach_lo = std::min(reach_lo, frac[i][k] - frac[1][k]);
        reach_hi = std::max(reach_hi, frac[i][k] - frac[1][k]);
      }
      const double n = g.len[k] * rcut + 2;
      lo[k] = static_cast<int64_t>(std::floor(-reach_hi - n));
      hi[k] = static_cast<int64_t>(std::ceil(-reach_lo + n));
      size *= static_cast<double>(hi[k] - lo[k] + 1);
    }
    if (size > 3e6) continue;
    ++compared;
    const bool ok_fast = shell_search(*s, rcut, g, *fast).end == SearchEnd::complete;
    const bool ok_slow = shell_test::enumerate_range(*s, rcut, lo, hi, *slow);
    with_ligands += slow->nlig > 0 ? 1 : 0;
    const std::string diff = shell_test::first_difference(*s, ok_fast, *fast, "bounded", ok_slow, *slow, "wide");
    ASSERT_TRUE(diff.empty()) << "case " << t << "\n  " << shell_test::describe_input(*s, rcut) << "  " << diff;
  }
  EXPECT_GE(compared, 100);
  EXPECT_GE(with_ligands, 30);
}

}  // namespace
}  // namespace kestrin

namespace kestrin {
namespace {

// Slabs and rows whose candidates near the sphere lie beyond the 32-bit range
// of an inner index hold nothing, but that says little about the slabs and
// rows after them, which must still be searched.
TEST(ShortVector, SlabsBeyondThe32BitRangeDoNotHideTheNextSlabs) {
  auto s = shell_test::new_structure();
  auto lig = shell_test::new_ligands();
  // Moving one slab moves the rows near the sphere by 5e8 rows.
  shell_test::set_cell(s->cell, {10, 5, 0}, {0, 1e-8, 0}, {0, 0, 20});
  shell_test::add_ion(*s, "Na", 0, 0, 0, 1.0);
  const double rcut = 50.0;
  const Geometry g = lattice_geometry(s->cell, rcut);
  EXPECT_EQ(shell_search(*s, rcut, g, *lig).end, SearchEnd::overflow);
  EXPECT_EQ(lig->nlig, max_ligands);
}

TEST(ShortVector, RowsBeyondThe32BitRangeDoNotHideTheNextRows) {
  auto s = shell_test::new_structure();
  auto lig = shell_test::new_ligands();
  shell_test::set_cell(s->cell, {10, 0, 0}, {0, 10, 10}, {0, 0, 5e-9});
  shell_test::add_ion(*s, "Na", 0, 0, 0, 1.0);
  const double rcut = 5.0;
  const Geometry g = lattice_geometry(s->cell, rcut);
  // Row x2 = 0 alone holds some 2e9 images within the cutoff.
  EXPECT_EQ(shell_search(*s, rcut, g, *lig).end, SearchEnd::overflow);
}

}  // namespace
}  // namespace kestrin

namespace kestrin {
namespace {

// Appends the entries of `part` to `all` (both 1-based tables).
void append(Ligands& all, const Ligands& part) {
  for (int32_t m = 1; m <= part.nlig; ++m) {
    const int32_t k = ++all.nlig;
    for (int j = 0; j < 4; ++j) all.rq[k][j] = part.rq[m][j];
    all.rr[k] = part.rr[m];
    all.jnd[k] = part.jnd[m];
  }
}

// c is a whole multiple N of a plus a short vector, so the images within the
// cutoff lie at i1 near -N i3 for each small i3, over a billion slabs apart.
// The reference enumerates a window around each of those, in order of i1.
TEST(LongVector, NearlyAWholeMultipleOfAnother) {
  shell_test::Rng rng(0x5eed0004);
  auto s = shell_test::new_structure();
  auto got = shell_test::new_ligands();
  auto want = shell_test::new_ligands();
  auto part = shell_test::new_ligands();
  for (int t = 0; t < 12; ++t) {
    const int64_t n = 100000000 + rng.below(50000000);
    const double side = rng.uniform(6.0, 12.0);
    const Vec a{side, 0, 0}, b{rng.uniform(-2, 2), side, 0};
    const Vec c{n * side + rng.uniform(-3, 3), rng.uniform(-3, 3), side};
    shell_test::set_cell(s->cell, a, b, c);
    s->nat = 0;
    const char* names[] = {"Na", "Cl", "O ", "F "};
    for (int i = 0; i < 1 + rng.below(6); ++i) {
      shell_test::add_ion(*s, names[rng.below(4)], rng.uniform(0, side), rng.uniform(0, side),
                          rng.uniform(0, side), rng.uniform(-2, 2));
    }
    const double rcut = rng.uniform(1.05, 2.5) * side;
    ASSERT_TRUE(shell_search(*s, rcut, lattice_geometry(s->cell, rcut), *got).end == SearchEnd::complete) << t;
    want->nlig = 0;
    for (int64_t i3 = 4; i3 >= -4; --i3) {
      const int64_t lo[3] = {-n * i3 - 12, -12, i3}, hi[3] = {-n * i3 + 12, 12, i3};
      ASSERT_TRUE(shell_test::enumerate_range(*s, rcut, lo, hi, *part));
      append(*want, *part);
    }
    EXPECT_GT(want->nlig, 0) << t;
    EXPECT_EQ(shell_test::first_difference(*s, true, *got, "bounded", true, *want, "windows"), "")
        << "case " << t << "\n" << shell_test::describe_input(*s, rcut);
  }
}

}  // namespace
}  // namespace kestrin
