// Cells that whole-run fuzzing found slow (runs of minutes before the search
// had a work budget), and the two reduced forms of its families. Each row
// stores how its search ends; every one ends within the budget.
#include <gtest/gtest.h>

#include <string>

#include "structure/structure.h"
#include "visit_bound.h"
#include "whole_run.h"

namespace kestrin {
namespace {

using namespace shell_test;

struct Case {
  const char* data;      // file under tests/shell/data
  const char* cutoff;    // null: the file is a whole-run fuzz input (flags 0, cutoff line, structure file)
  Strategy strategy;     // the strategy that ended the search
  SearchEnd end;
  int32_t nlig;          // images found (complete runs only)
};

// Two huge vectors nearly parallel and a tiny third (0.006 Bohr along y):
// the first ion's images lie along the tiny vector, 1166 on either side
// (1166 * 0.006 = 6.996 <= 7 < 7.002), and no translation within 32 bits
// brings the second ion near, so the answer is cheap and must be found.
//
// An ion placed on a 7.7e24 Bohr vector: its image under -c lands on the
// centre to the last bit, and every other candidate of that slab differs
// from it only below the rounding of 7.7e24 (some 1e9 Bohr), so some 1e19
// candidates could each be decided by rounding alone. No strategy can
// bound that, and the budget ends the run.
const Case cases[] = {
    {"huge_and_tiny_vectors.coord", "7", Strategy::bounded, SearchEnd::complete, 2332},
    {"ion_on_huge_vector.coord", "9", Strategy::reduced, SearchEnd::too_degenerate, 0},
    {"slow_cell_048f1d7c", nullptr, Strategy::bounded, SearchEnd::too_degenerate, 0},
    {"slow_cell_36826174", nullptr, Strategy::bounded, SearchEnd::complete, 6991},
    {"slow_cell_3fe3d7e3", nullptr, Strategy::bounded, SearchEnd::too_degenerate, 0},
    {"slow_cell_48beba25", nullptr, Strategy::bounded, SearchEnd::too_degenerate, 0},
    {"slow_cell_54f20950", nullptr, Strategy::reduced, SearchEnd::too_degenerate, 0},
    {"slow_cell_560699c4", nullptr, Strategy::bounded, SearchEnd::too_degenerate, 0},
    {"slow_cell_78f0f823", nullptr, Strategy::bounded, SearchEnd::complete, 6621},
    {"slow_cell_8cecb6f4", nullptr, Strategy::bounded, SearchEnd::complete, 6621},
    {"slow_cell_f132172f", nullptr, Strategy::bounded, SearchEnd::too_degenerate, 0},
    // Found by the search's own fuzz target: two 1e20 vectors whose
    // difference is a 7.8 Bohr one, a 1e-154 vector beside a 3e-6 skew, and
    // three rows of 1e30, 1e29 and 1e28 Bohr nearly parallel.
    {"stacked_huge_vectors.coord", "1e6", Strategy::bounded, SearchEnd::too_degenerate, 0},
    {"tiny_skew_on_thin_cell.coord", "146", Strategy::box, SearchEnd::too_degenerate, 0},
    {"huge_nearly_parallel_rows.coord", "51173376", Strategy::bounded, SearchEnd::too_degenerate, 0},
};

std::string data_file(const char* name) {
  return proc::read_file(std::filesystem::path(KESTRIN_SOURCE_DIR) / "tests" / "shell" / "data" / name);
}

TEST(SlowCell, EachEndsAsStoredWithinTheBudget) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    std::string file = data_file(c.data), cutoff;
    if (c.cutoff) {
      cutoff = c.cutoff;
    } else {
      ASSERT_EQ(file[0], '\0');  // no flags: a plain run
      const size_t lf = file.find('\n');
      cutoff = file.substr(1, lf - 1);
      file = file.substr(lf + 1);
    }
    const WholeRun r = run_whole(file, cutoff);
    EXPECT_STREQ(strategy_name(r.search.strategy), strategy_name(c.strategy));
    EXPECT_STREQ(end_name(r.search.end), end_name(c.end));
    expect_visits_within_bound(r.search, nullptr, nullptr);
    if (c.end == SearchEnd::complete) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.search.nlig, c.nlig);
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "STOP error\n");
      ASSERT_GE(r.console.size(), std::string(too_degenerate_line).size());
      EXPECT_EQ(r.console.substr(r.console.size() - std::string(too_degenerate_line).size()), too_degenerate_line);
    }
  }
}

// The first family's answer in full: every image is of the first ion, along
// the 0.006 Bohr vector, at most 7 Bohr away.
TEST(SlowCell, HugeAndTinyVectorsFindsTheImagesAlongTheTinyVector) {
  const WholeRun r = run_whole(data_file("huge_and_tiny_vectors.coord"), "7");
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.search.nlig, 2332);
  // One line for each image names the centre's symbol; none names Y.
  size_t zn = 0, y = 0;
  for (size_t p = 0; (p = r.report.find("  Zn ", p)) != std::string::npos; ++p) ++zn;
  for (size_t p = 0; (p = r.report.find("  Y  ", p)) != std::string::npos; ++p) ++y;
  EXPECT_EQ(zn, 2332u);
  EXPECT_EQ(y, 0u);
}

}  // namespace
}  // namespace kestrin

namespace kestrin {
namespace {

using namespace shell_test;

// A spent budget ends the run as an overflow does: its own line on the
// console, "STOP error" on standard error, status 1, and ligands.dat
// holding only its header. The cell is made up for it: an ion placed on a
// 2e21 Bohr vector, whose image under -c lands on the centre, every other
// candidate of that slab left to the rounding of 2e21.
TEST(SearchBudget, SpentBudgetEndsTheRunLikeAnOverflow) {
  proc::TempDir dir;
  proc::write_file(dir / "s.coord",
                   "$cell\n  7 0 0\n  1 8 0\n  5e20 2e21 1e21\n$coor\nNa 0 0 0\nCl 5e20 2e21 1e21\n$end\n");
  const proc::Result r = proc::run(dir.path(), {"s.coord", "8"}, {.time_limit_seconds = 20});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "STOP error\n");
  ASSERT_GE(r.out.size(), std::string(too_degenerate_line).size());
  EXPECT_EQ(r.out.substr(r.out.size() - std::string(too_degenerate_line).size()), too_degenerate_line);
  EXPECT_EQ(proc::read_file(dir / "ligands.dat"), proc::text::report_header("Na"));
}

// The budget is the whole search's: a usual crystal that needs some
// thousands of units ends too degenerate under a budget of 1000, and
// completes with its 6 nearest neighbours under the real one.
TEST(SearchBudget, CountsTheWholeSearch) {
  const std::string mgo =
      "$cell\n  7.96 0 0\n  0 7.96 0\n  0 0 7.96\n$coor\nMg 0 0 0\nMg 0 3.98 3.98\nMg 3.98 0 3.98\nMg 3.98 3.98 0\n"
      "O 3.98 0 0\nO 3.98 3.98 3.98\nO 0 0 3.98\nO 0 3.98 0\n$end\n";
  const WholeRun small = run_whole(mgo, "4.5", 1000);
  EXPECT_STREQ(end_name(small.search.end), "too_degenerate");
  EXPECT_EQ(small.status, 1);
  const WholeRun full = run_whole(mgo, "4.5");
  EXPECT_STREQ(end_name(full.search.end), "complete");
  EXPECT_EQ(full.search.nlig, 6);
  EXPECT_GT(full.search.work, 1000);
}

}  // namespace
}  // namespace kestrin
