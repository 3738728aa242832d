// A reader that leaves early (`kestrin cell.coord 60 | head`) must not cut
// ligands.dat short: the run stops echoing, writes ligands.dat whole, then
// ends as the closed pipe would have ended it.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "process.h"

namespace {

using namespace kestrin::proc;

// Rock salt with 7.96 Bohr edge: cutoff 30 gives thousands of ligands, so the
// console's buffer is written out, and refused, long before the end; cutoff 6
// gives a console that is written out only after ligands.dat is closed.
const std::string rocksalt =
    "$cell\n"
    "  7.96 0 0\n"
    "  0 7.96 0\n"
    "  0 0 7.96\n"
    "$coor\n"
    "Mg 0 0 0\n"
    "Mg 3.98 3.98 0\n"
    "Mg 3.98 0 3.98\n"
    "Mg 0 3.98 3.98\n"
    "O 3.98 0 0\n"
    "O 0 3.98 0\n"
    "O 0 0 3.98\n"
    "O 3.98 3.98 3.98\n"
    "$end\n";

struct Case {
  const char* cutoff;
  bool sigpipe_ignored;
};

class BrokenPipe : public ::testing::TestWithParam<Case> {};

TEST_P(BrokenPipe, LigandsDatIsWholeAndTheEndIsThePipes) {
  const Case c = GetParam();
  TempDir whole_dir, cut_dir;
  write_file(whole_dir / "nacl.coord", rocksalt);
  write_file(cut_dir / "nacl.coord", rocksalt);
  const Result whole = run(whole_dir.path(), {"nacl.coord", c.cutoff}, {.stdout_path = "/dev/null"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::string expected = read_file(whole_dir / "ligands.dat");

  const Result r = run(cut_dir.path(), {"nacl.coord", c.cutoff}, {.stdout_closed = true, .sigpipe_ignored = c.sigpipe_ignored});
  const std::string got = read_file(cut_dir / "ligands.dat");
  EXPECT_TRUE(got == expected) << "ligands.dat holds " << got.size() << " bytes of " << expected.size();
  if (c.sigpipe_ignored) {
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 2);
    const std::string tail = " of file kestrin (unit = 6, file = 'stdout')\nOstrel runtime error: Broken pipe\n";
    EXPECT_EQ(r.err.rfind("At line ", 0), 0u) << r.err;
    ASSERT_GT(r.err.size(), tail.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail);
  } else {
    EXPECT_EQ(r.signal, SIGPIPE);
    EXPECT_EQ(r.err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenPipe,
                         ::testing::Values(Case{"30", false}, Case{"30", true}, Case{"6", false}, Case{"6", true}));

}  // namespace
