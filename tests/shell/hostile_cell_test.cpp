// Whole runs on cells and positions that once sent the search through
// billions of empty translations: ions far beyond any 32-bit translation,
// vectors that nearly lie in the plane of the others, very long vectors.
// Each row stores which strategy ends its search, how, and how many images
// a complete search finds; where the plain enumeration can walk the cell,
// the table is checked against it entry by entry.
#include <gtest/gtest.h>

#include <string>

#include "process.h"
#include "reference.h"
#include "shell_support.h"
#include "structure/load.h"
#include "visit_bound.h"
#include "whole_run.h"

namespace kestrin {
namespace {

using namespace shell_test;

struct Case {
  const char* name;
  const char* file;
  const char* rcut;
  const char* far_line;  // an ion no translation brings near, or null
  Strategy strategy = Strategy::none;  // how the search ends, stored
  SearchEnd end = SearchEnd::complete;
  int32_t nlig = -1;                   // images found when complete
};

const Case cases[] = {
    {"far ion in a cluster", "$coor\nNa 0 0 0\nCl 5.3292187680 0 1e100\n$end\n", "12", "Cl 5.3292187680 0 1e100\n", Strategy::bounded, SearchEnd::complete, 0},
    {"far ion in a cubic cell",
     "$cell\n  10.65843754 0 0\n  0 10.65843754 0\n  0 0 10.65843754\n$coor\nNa 0 0 0\n"
     "Cl 5.3292187680 0 5555555555555555555\n$end\n",
     "12", "Cl 5.3292187680 0 5555555555555555555\n", Strategy::bounded, SearchEnd::complete, 6},
    {"far ion in a small cell", "$cell\n  3 0 0\n  0 3 0\n  0 0 6\n$coor\nmg 0 0 0\n08 5.3292 2.18e16 0\n$end\n", "7",
     "08 5.3292 2.18e16 0\n", Strategy::bounded, SearchEnd::complete, 30},
    {"long vector leaning into the others", "$cell\n  7.8 0 0\n  300000000 5 4\n  0 0 4\n$coor\nNa 0 0 0\n$end\n",
     "8", nullptr, Strategy::reduced, SearchEnd::complete, 18},
    {"a nearly a whole multiple of b", "$cell\n  10 65843754 0\n  10 65843754 8e-5\n  0 1 .65843754\n$coor\n0. 0 1 .65843\n$end\n",
     "12", nullptr, Strategy::reduced, SearchEnd::overflow, -1},
    {"long vector with three ions",
     "$cell\n  10.65843754 0 0\n  0 5 3292187680\n  5.3292187680 0 5.3292187680\n$coor\n"
     "Na 0 5.3292187680 5.3292187680\nNa 5 0 5.3292187680\nCl 0 5.3292187680 0\n$end\n",
     "12", nullptr, Strategy::reduced, SearchEnd::complete, 83},
    // Cells that reach the sphere only through translations beyond 32 bits
    // in most slabs: each empty slab must be passed over by its real margin.
    {"b nearly along c, far ion",
     "$cell\n  10.65843754 0 0\n  0 10.65843754 0\n  0 87680 1e-11\n$coor\n"
     "Na 0 3292187680 1e-11\nCl 0 10.65843754 0\n$end\n",
     "10", nullptr, Strategy::reduced, SearchEnd::overflow, -1},
    {"short c nearly in the plane of a and b, far ion",
     "$cell\n  10.65843754 0 0\n  0 10.65843754 0\n  0.0029218768 7.68e-11 1e-11\n$coor\n"
     "Na 0 3292187680 1e-11\nCl 0 10.65843754 0\n$end\n",
     "10", nullptr, Strategy::bounded, SearchEnd::overflow, -1},
    {"c of 3e-8 Bohr along b, large cutoff",
     "$cell\n  9.65843754 0 0\n  40 10.65843754 0\n  0 3.292187685e-8 1e-11\n$coor\n"
     "mg 0 0 0\nCl 0 10.65 0\nO 3 10 0\nF 0 3 0\n$end\n",
     "444440", nullptr, Strategy::bounded, SearchEnd::overflow, -1},
    // A vector far from the shortest ones: c some 1e8 to 5e10 times a plus a
    // short vector, a plane of nearly dependent vectors, b nearly c.
    {"c nearly 5e10 times a",
     "$cell\n  10.65843754 0 0\n  0 10.658437541 .329218768\n  513292187680 .329218768 0\n$coor\n"
     "F 0 -4.4 0\nF 0 0 -4.4\nX 0 0 9\n$end\n",
     "12", nullptr, Strategy::reduced, SearchEnd::complete, 8},
    {"a and b nearly in one line",
     "$cell\n  0 1 .65843754\n  1e-9 .65843754 0\n  0 0 100000\n$coor\n"
     "Na 0 0 0\nCl 0 0 5.2329218768\nCl 5.329218768 0 0\n$end\n",
     "12", nullptr, Strategy::reduced, SearchEnd::overflow, -1},
    {"b and c long and nearly equal",
     "$cell\n  10.65843754 0 0\n  100000000 10.65843754 4.3754e-5\n  100000000 10.65843754 0\n$coor\n"
     "Na 0 0 0\nN 5.329218768 0 5.329218768\nNa 5.329218768 5.329218768 0\n$end\n",
     "12", nullptr, Strategy::reduced, SearchEnd::overflow, -1},
    {"c nearly 3e8 times a",
     "$cell\n  10.65843754 0 0\n  0 10.65843754 0\n  3292187000 0 10.65843754\n$coor\n"
     "N 5.329218768 0 5.329218768\nNa 5.32921876 0 0\nNa 5.329218768 5.329218768 0\nCl 5.329218768 0 0\n$end\n",
     "12", nullptr, Strategy::reduced, SearchEnd::complete, 26},
    // Degenerate cells whose reduced steps leave 32 bits: a far ion in a
    // lattice of 1e-9 Bohr^3 cells, a vector 1e-13 Bohr out of the plane of
    // the others, two and three vectors nearly dependent under a large cutoff.
    {"a nearly along b, far ion, small cutoff",
     "$cell\n  0 87680 1e-11\n  0 10.65843754 0\n  10.65843754 0 0\n$coor\n"
     "Na 0 3292187680 1e-11\nCl 0 10.65843754 0\n$end\n",
     "0.01", nullptr, Strategy::reduced, SearchEnd::complete, 1934},
    {"a 1e-13 Bohr out of the plane of b and c",
     "$cell\n  10.65843754 0 1e-13\n  5.329218768 5.329218768 0\n  5.329218768 0 0\n$coor\nmg 0 0 0\n$end\n", "6",
     nullptr, Strategy::reduced, SearchEnd::overflow, -1},
    {"a and c nearly dependent, large cutoff",
     "$cell\n  31.616720378578677 8.4304307389846258 -3.511811101\n  -4.599982 -2.553956269 2.7232664518537995\n"
     "  30.288189619811956 5.038994123 1.6977396676168066\n$coor\nCl -1.971608 8.7395921667409233 -4.6278902009296381\n"
     "Na 262.255280 802.45892047607822 2244.19058975084\nO -2.151256122 -5.952753 9.171327\n$end\n",
     "1e5", nullptr, Strategy::bounded, SearchEnd::overflow, -1},
    {"three long vectors nearly dependent, large cutoff",
     "$cell\n  10577607136.66688 3.218318613 3.525869\n  -8505690617 -6.350314858 -2.835230206\n"
     "  3264947857.049984 -4.143937138 1.088316\n$coor\nMg 0.000000 0 0.000000\n"
     "Mg 12490816.874959 -4657776.669573 -11617279.15376614\nNa -7.331200 6.095229412 -2.731016\n"
     "O 1801.056202000972 7277.683748 4185.406830\n$end\n",
     "1e5", nullptr, Strategy::reduced, SearchEnd::overflow, -1},
    // Reducing c against a takes a coefficient of 3e7, reducing b past 2^52:
    // the search must take the basis as far as it could be reduced.
    {"b 2e15 Bohr long, c nearly 3e7 times a",
     "$cell\n  10.65843754 0 0\n  0 10.632921218 2180000000007680\n  292000000 0.005863754 0.00000001\n$coor\n"
     "Na 2187680 5.3292187680 5.3292187680\n$end\n",
     "8", nullptr, Strategy::reduced, SearchEnd::complete, 236},
    {"b 2e15 Bohr long, ions 2e15 Bohr apart",
     "$cell\n  10.65843754 0 0\n  0 10.632921218 2180000000007680\n  0 0.005863754 1e-8\n$coor\n"
     "Zn 0 10.632921218 2180000000007680\nCl 0 0.005863754 1e-8\n$end\n",
     "8", nullptr, Strategy::bounded, SearchEnd::complete, 5456},
    // All three vectors within 1e-5 of one line: the 32-bit translations
    // fill a needle that the sphere cuts near its middle.
    {"three vectors nearly along one line, large cutoff",
     "$cell\n  6.618527698e-07 0.000000 -5.4197525518165612\n  3.460272426e-08 8.306346022997169e-09 -6.4462969241302748\n"
     "  6.2746711482550577e-07 0.000003 -4.326156\n$coor\nCl -4.1925680021172251 9.523241 -7.324576304\n"
     "Mg -37878317.486926 248363612.2 -290858385.4\nMg 671.0514875 -2990.0480608126045 -4653.763768\n$end\n",
     "1e5", nullptr, Strategy::bounded, SearchEnd::overflow, -1},
    // A cutoff of 8e15 Bohr: the rounding of the exact test spans a shell
    // hundreds of Bohr thick, holding more candidates than can be walked.
    {"cutoff of 8e15 Bohr", "$cell\n  6 0 400000000\n  3754 0 0\n  0 10.65843754 0\n$coor\nF 6 0 0\n$end\n",
     "7666666666666666", nullptr, Strategy::bounded, SearchEnd::overflow, -1},
    // c 1e25 Bohr long: the planes of a and b crowd 1e-24 Bohr apart, and c
    // cannot be reduced within 2^52; its own rounding is 1e8 Bohr a step.
    {"c 1e25 Bohr long", "$cell\n  6 0 0\n  5 6 0\n  0 1.1111111111111111e25 3.14066749\n$coor\nF 0.04000000005 1 0\n$end\n",
     "9", nullptr, Strategy::reduced, SearchEnd::complete, 6},
    // c equal to a, 3e20 Bohr long: the volume is rounding alone, and every
    // image recurs over 2^32 translations. Over b (an overflow) and short of it.
    {"c equal to a, images along b",
     "$cell\n  10.6 3.2921218e20 218000000000768\n  0 0.005863754 0\n  10.6 3.2921218e20 218000000000768\n$coor\n"
     "Zn 0 3.545316028 3.7577504502\n$end\n",
     "8", nullptr, Strategy::dependent, SearchEnd::overflow, -1},
    // a 3e44 Bohr long: its frame rounds by 1e27 Bohr a step, far more than
    // the slabs are apart, and only its length rules its steps out.
    {"a 3e44 Bohr long", "$cell\n  7.9 0 3.2222222222222222e44\n  0 2 4\n  0 0 4\n$coor\nNa 0 4.3292187681 5.329218768\n$end\n",
     "8", nullptr, Strategy::reduced, SearchEnd::complete, 24},
    // Ions 2e16 Bohr from the origin: the exact test rounds by Bohr there,
    // and the room for it decides how many candidates along the short c
    // are tried.
    {"ions 2e16 Bohr out, c 0.006 Bohr",
     "$cell\n  10.65843754 0 0\n  0 10.632921218 2180000000007680\n  0 0.005863754 1e-8\n$coor\n"
     "Na 0 1080 21800000000076876\nCl 0 0.005863754 1e-8\n$end\n",
     "8", nullptr, Strategy::bounded, SearchEnd::complete, 2728},
    // A reduced basis whose innermost steps run to 1e23 over the 32-bit
    // box: their rounding counts row by row, not for every row at its most.
    {"innermost steps to 1e23, far ions",
     "$cell\n  10.6 3.2921218e20 218000000000768\n  0 0.005863754 0\n  10.6 329212100076 8211\n$coor\n"
     "Zn 0.002 3.545316028 3.7577504502\nO 3.0703337447 110.65843754 0\nNa 3.2921218e20 218000000000768 0\n"
     "Cl 0 0.005863754 0\n$end\n",
     "7", nullptr, Strategy::reduced, SearchEnd::complete, 6121},
    {"c equal to a, cutoff short of b",
     "$cell\n  10.6 3.2921218e20 218000000000768\n  0 0.005863754 0\n  10.6 3.2921218e20 218000000000768\n$coor\n"
     "Zn 0 3.545316028 3.7577504502\n$end\n",
     "0.005", nullptr, Strategy::dependent, SearchEnd::complete, 0},
};

// The cell and ions as the run reads them.
std::unique_ptr<Structure> read_cell(const char* file) {
  StructureFile f;
  try {
    f = load_structure_text(file);
  } catch (const LoadError&) {
    return nullptr;
  }
  auto s = new_structure();
  to_columns(f.cell, s->cell);
  for (const Ion& ion : f.ions) {
    const std::string el = ion.el + " ";
    add_ion(*s, el.c_str(), ion.xyz[0], ion.xyz[1], ion.xyz[2], ion.q);
  }
  return s;
}

// Candidates the enumeration walks at most for one cell: some 0.3 s.
constexpr double most_candidates = 3e7;

TEST(HostileCell, TablesAgreeWithThePlainEnumerationWhereItCanWalkThem) {
  int walked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = read_cell(c.file);
    ASSERT_TRUE(s);
    const double rcut = std::stod(c.rcut);
    const reference::Outcome want = reference::enumerate(*s, rcut, most_candidates);
    if (!want.affordable) continue;
    ++walked;
    auto lig = new_ligands();
    const SearchResult got = shell_search(*s, rcut, lattice_geometry(s->cell, rcut), *lig);
    EXPECT_EQ(reference::compare(want, got.end, *lig), "");
  }
  // The far-ion cells and the two with ions 2e15-2e16 Bohr out: the others
  // are so far from reduced that their boxes of translations hold 1e8 and
  // more candidates, and are settled by the stored outcomes below alone.
  EXPECT_EQ(walked, 5);
}

TEST(HostileCell, EachEndsAsStored) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WholeRun r = run_whole(c.file, c.rcut);
    EXPECT_STREQ(strategy_name(r.search.strategy), strategy_name(c.strategy));
    EXPECT_STREQ(end_name(r.search.end), end_name(c.end));
    EXPECT_EQ(r.status, c.end == SearchEnd::complete ? 0 : 1);
    expect_visits_within_bound(r.search, nullptr, nullptr);
    if (c.end == SearchEnd::complete) {
      EXPECT_EQ(r.search.nlig, c.nlig);
    }
    if (c.end != SearchEnd::complete || !c.far_line) continue;
    // The far ion adds nothing: the report is that of the file without it.
    std::string near = c.file;
    near.erase(near.find(c.far_line), std::string(c.far_line).size());
    const WholeRun r2 = run_whole(near, c.rcut);
    ASSERT_EQ(r2.status, 0);
    EXPECT_EQ(r.report, r2.report);
  }
}

}  // namespace
}  // namespace kestrin
