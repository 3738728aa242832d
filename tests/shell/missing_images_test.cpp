// Cells whose search once missed images within the cutoff: one enormous
// vector beside short ones, with the frame's normal e1 taken from the
// remainder of that vector (which carries the rounding of its whole
// length). Each row is a cell the search's fuzz target found, with its
// images worked out by hand where the notes say so and otherwise checked
// against the plain enumeration.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "reference.h"
#include "shell_support.h"
#include "whole_run.h"

namespace kestrin {
namespace {

using shell_test::add_ion;
using shell_test::set_cell;
using shell_test::Vec;

// sqrt(1e25), rounded: the fuzz target's cells are built from its multiples.
constexpr double r = 3162277660168.3794;

struct Row {
  const char* name;  // the fuzz input it came from
  Vec a, b, c;
  Vec cl;            // the second ion; the first is at the origin
  double rcut;
  SearchEnd end;
  std::vector<Vec> offsets;  // the images, in enumeration order (complete searches)
};

// By hand, in the order of operations of the exact test (position plus each
// translation's term in turn, then minus the centre):
//  - f7e8c3e6: Cl under (0, -1, -1) at (0, -1, 0) and under (0, -1, 0) at
//    (-1, 0, 0); the 1e265 term is 0 * 1e265 = 0 for both;
//  - fdd2e3b0: Cl under (0, 0, -1) at (0, -1, 0): -r + r = 0, the 1.7e-311
//    y is lost against 1.
const Row rows[] = {
    {"f7e8c3e6", {7.3014496619925075e-309, 1.6122270888204824e+265, 8.7482783880155935e-303},
     {1.6688053938803951e-308, -r, 1}, {-1, 1, 1.3689409338674798e-309}, {-1, -r, 1}, 1, SearchEnd::complete,
     {{0, -1, -1.3689409338674798e-309}, {-1, 0, 0}}},
    {"fdd2e3b0", {1.7283122191054361e+44, 2.3901467547472533e-312, 3.9006680365424751e-318},
     {2.1878222834192413e-314, -r, 0}, {-r, 1, 1}, {-r, 1.7315489475202463e-311, 1}, 1, SearchEnd::complete,
     {{0, -1, 0}}},
    {"3ac5f45d", {3.0540405552534473e+21, 0, -0.0}, {826.95459221301826, 0, 1},
     {-r, 1, -1.1132721676287579e-228}, {-r, 1, 1}, 1, SearchEnd::complete, {{0, 0, 1}}},
    {"818d1212", {7.9607843137254894, -1.4775752323647928e+115, -r}, {-r, 1, -6}, {-r, -r, 1}, {-r, -r, 0},
     9.0000020644244021, SearchEnd::complete, {{0, 0, -1}}},
    {"8b526106", {7.5822890992307251e+44, -0.0, -r}, {-r, 1, 1}, {-r, 1, -r}, {-r, 0, 0}, 5.0196075591525364,
     SearchEnd::complete, {{0, -1, -1}}},
    // Vectors of 1e112 to 1e121 Bohr at a cutoff of 6.3e124: trillions of
    // images along c alone. The search rightly overflows; the plain
    // enumeration once took the cell's overflowing determinant for zero
    // reciprocal vectors and walked only the box of two steps.
    {"fca8a46d", {5.0196078431372548, 1, -1.946235345084053e+112}, {-3.0797321673697551e+115, 1.5398660836848776e+121, 0},
     {0, -1.9333587848602839e+112, 2.0726794648916095e-76}, {-6, -1, -1}, 6.3046595531159694e+124,
     SearchEnd::overflow, {}},
};

TEST(MissingImages, EachCellGivesThePlainEnumeration) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto s = shell_test::new_structure();
    set_cell(s->cell, row.a, row.b, row.c);
    add_ion(*s, "Na", 0, 0, 0, 1);
    add_ion(*s, "Cl", row.cl[0], row.cl[1], row.cl[2], -1);
    auto lig = shell_test::new_ligands();
    const SearchResult got = shell_search(*s, row.rcut, lattice_geometry(s->cell, row.rcut), *lig);
    ASSERT_EQ(got.end, row.end);
    const reference::Outcome want = reference::enumerate(*s, row.rcut);
    if (row.end != SearchEnd::complete) {
      EXPECT_FALSE(want.affordable && !want.overflow) << "the plain enumeration must not settle for a small box";
      continue;
    }
    ASSERT_EQ(lig->nlig, static_cast<int32_t>(row.offsets.size()));
    for (int32_t m = 1; m <= lig->nlig; ++m) {
      EXPECT_EQ(lig->jnd[m], 2);
      for (int j = 0; j < 3; ++j) EXPECT_EQ(lig->rq[m][j], row.offsets[m - 1][j]) << "entry " << m;
    }
    ASSERT_TRUE(want.affordable);
    EXPECT_EQ(reference::compare(want, got.end, *lig), "");
  }
}

// A cell whose reciprocal lengths overflow (a vector of 7e305 Bohr beside
// one of 1e-310) is searched over its printed box, as kestrin's ranges say:
// the 32-bit translations hold a fifth image beyond it. The search's fuzz
// target once held this cell to the larger box.
TEST(MissingImages, OverflowingReciprocalsSearchThePrintedBox) {
  auto s = shell_test::new_structure();
  set_cell(s->cell, {0.87194092324943051, 1.0461828303609747e+24, -6.1369333876904043e-92},
           {0, 6.5187706828081234e-311, -1}, {-7.4594210167171111e+305, -3162277660168.3794, 1.303754217245015e-309});
  add_ion(*s, "Na", 0, 0, 0, 1);
  add_ion(*s, "Cl", -1, -9.9999999999999995e-07, 1, -1);
  const double rcut = 1.5;
  const Geometry g = lattice_geometry(s->cell, rcut);
  EXPECT_FALSE(std::isfinite(g.len[0]) && std::isfinite(g.len[1]) && std::isfinite(g.len[2]));
  auto lig = shell_test::new_ligands();
  const SearchResult got = shell_search(*s, rcut, g, *lig);
  EXPECT_EQ(got.strategy, Strategy::box);
  EXPECT_EQ(reference::compare(reference::enumerate_box(*s, rcut, g.n), got.end, *lig), "");
  EXPECT_EQ(lig->nlig, 4);
  EXPECT_EQ(reference::enumerate(*s, rcut).images.size(), 5u);
}

// b = 1.4e115 Bohr, along c to one part in 3e12: the frame's e2, taken
// from b's remainder across c, leaned into e3 by 3e-7, and the row of the
// Cl under (0, -1, 0) (at (1, 0, 0), inside the cutoff of 6) was passed over
// some 1e6 rows away: a complete table without it. Set straight, the frame
// finds that row; its rounding room (1e101 Bohr along c) then spans every
// 32-bit step of c, and the search ends too degenerate, as it must when it
// cannot tell the candidates apart.
TEST(MissingImages, LongBNearlyAlongCEndsTooDegenerateNotShort) {
  auto s = shell_test::new_structure();
  set_cell(s->cell, {1.7283122191054361e+44, 3.7548121030427185e-308, 8.4774980248045791e-303},
           {4.1572697252204604e-297, -1.4257923845786453e+115, 0}, {6.5187706828081234e-311, -3162277660168.3794, -1});
  add_ion(*s, "Na", 0, 0, 0, 1);
  add_ion(*s, "Cl", 1, -1.4257923845786453e+115, 0, -1);
  const double rcut = 6;
  auto lig = shell_test::new_ligands();
  const SearchResult got = shell_search(*s, rcut, lattice_geometry(s->cell, rcut), *lig);
  EXPECT_EQ(got.end, SearchEnd::too_degenerate);
  EXPECT_EQ(reference::enumerate(*s, rcut).images.size(), 1u);
}

// The reduced form: a = (1e-300, 1e265, 1e-300). Cl under (0, -1, 0) lies at
// (-1, 0, 0) and under (0, -1, -1) at (0, -1, 0): both at exactly the
// cutoff, which is included. With a zero a the printed box finds them too.
TEST(MissingImages, HugeVectorCellListsBothClImagesAtTheCutoff) {
  const std::string file =
      proc::read_file(std::filesystem::path(KESTRIN_SOURCE_DIR) / "tests/shell/data/missing_images_huge_vector.coord");
  const shell_test::WholeRun run = shell_test::run_whole(file, "1.0");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.search.nlig, 2);
  const std::string line1 = "    0.000000   -0.529177    0.000000   -1.000  Cl    0.529    1\n";
  const std::string line2 = "   -0.529177    0.000000    0.000000   -1.000  Cl    0.529    2\n";
  EXPECT_NE(run.report.find(line1), std::string::npos) << run.report;
  EXPECT_NE(run.report.find(line2), std::string::npos) << run.report;
}

}  // namespace
}  // namespace kestrin
