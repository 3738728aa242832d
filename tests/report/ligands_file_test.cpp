#include "report/ligands_file.h"

#include <gtest/gtest.h>

#include "export/export_run.h"
#include "thrown.h"

namespace kestrin {
namespace {

// The worked example of kestrin's report: Mg at the origin of a cube of edge
// 7.8 Bohr with O at 3.9 Bohr, cutoff 4 Bohr.
const std::string worked =
    "    1.000000      x y z                   q          radius from Mg\n"
    "   -2.063790    0.000000    0.000000   -2.000  O     2.064    1\n"
    "    2.063790    0.000000    0.000000   -2.000  O     2.064    2\n"
    "End\n"
    "$coordinates\n"
    "Mg                0.0000000000        0.0000000000        0.0000000000\n"
    "O                -3.9000000000        0.0000000000        0.0000000000     3.90\n"
    "O                 3.9000000000        0.0000000000        0.0000000000     3.90\n"
    "$end\n"
    "feff input\n"
    "   -2.063790    0.000000    0.000000   0O     2.063870   2\n"
    "    2.063790    0.000000    0.000000   0O     2.063870   2\n";

TEST(LigandsFile, ReadsTheWorkedExampleFromItsMostPreciseBlocks) {
  Cluster f;
  ASSERT_EQ(test::thrown([&] { read_ligands(worked, f); }), "");
  EXPECT_EQ(f.centre(), "Mg");
  ASSERT_EQ(f.ligands(), 2u);
  EXPECT_EQ(f.sites[1].el, "O");
  // Ten decimals of Bohr, not 2.063790 / 0.529177 = 3.89999943...
  EXPECT_EQ(f.sites[1].bohr[0], -3.9);
  EXPECT_EQ(f.sites[2].bohr[0], 3.9);
  EXPECT_EQ(f.sites[2].q, -2.0);
  EXPECT_EQ(f.sites[2].dist, 2.06387);  // six decimals of the feff block, not 2.064
  EXPECT_EQ(f.sites[2].ion, 2);
}

// A copy that passed through another system ends its lines in CR LF.
TEST(LigandsFile, CrLfLineEndsReadAsLf) {
  std::string crlf = worked;
  for (std::size_t p = 0; (p = crlf.find('\n', p)) != std::string::npos; p += 2) crlf.insert(p, 1, '\r');
  Cluster f;
  ASSERT_EQ(test::thrown([&] { read_ligands(crlf, f); }), "");
  EXPECT_EQ(f.centre(), "Mg");
  ASSERT_EQ(f.ligands(), 2u);
  EXPECT_EQ(f.sites[2].bohr[0], 3.9);
  EXPECT_EQ(f.sites[2].dist, 2.06387);
  EXPECT_EQ(f.sites[2].ion, 2);
}

TEST(LigandsFile, ReportWithoutLigandsIsComplete) {
  const std::string empty =
      "    1.000000      x y z                   q          radius from O \n"
      "End\n$coordinates\n"
      "O                 0.0000000000        0.0000000000        0.0000000000\n"
      "$end\nfeff input\n";
  Cluster f;
  ASSERT_EQ(test::thrown([&] { read_ligands(empty, f); }), "");
  EXPECT_EQ(f.centre(), "O");
  EXPECT_EQ(f.ligands(), 0u);
}

std::string edit(std::string s, const std::string& from, const std::string& to) {
  const std::size_t p = s.find(from);
  EXPECT_NE(p, std::string::npos) << from;
  return s.replace(p, from.size(), to);
}

TEST(LigandsFile, DamagedReportsSayWhatIsWrong) {
  const std::string header = worked.substr(0, worked.find('\n') + 1);
  const std::string after_overflow =
      proc::read_file(proc::fs::path(KESTRIN_SOURCE_DIR) / "tests/golden/too_many_ligands/expected/ligands.dat");
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"empty", "", "empty file, not a kestrin ligands.dat"},
      {"a structure file", "$cell\n  7.8 0 0\n", "line 1: not the header of a kestrin ligands.dat"},
      {"header only", header,
       "holds only its header: the run that wrote it stopped before the ligands (more than 50000?)"},
      {"header after an overflow", after_overflow,
       "holds only its header: the run that wrote it stopped before the ligands (more than 50000?)"},
      {"cut in the point charges", worked.substr(0, worked.find("End")), "truncated in the point-charge block"},
      {"cut in the coordinates", worked.substr(0, worked.find("O                 3.9")),
       "truncated in the $coordinates block"},
      {"cut in the feff block", worked.substr(0, worked.rfind("    2.063790")), "truncated in the feff block"},
      {"last line unended", worked.substr(0, worked.size() - 1), "truncated: the last line has no end"},
      {"text after the report", worked + "\n", "line 13: text after the feff block"},
      {"a stray CR before the CR LF", edit(worked, "End\n", "End\r\r\n"), "line 4: not a point-charge line"},
      {"ranks out of order", edit(worked, "2.064    2", "2.064    3"), "line 3: rank 3 out of order"},
      {"a coordinates line lost", edit(worked, "O                 3.9000000000        0.0000000000        0.0000000000     3.90\n", ""),
       "line 8: the $coordinates block holds 1 ligands, the point-charge block 2"},
      {"blocks in another order",
       edit(edit(edit(worked, "O                -3.9", "O                 #"), "O                 3.9", "O                -3.9"),
            "O                 #", "O                 3.9"),
       "line 7: ligand 1: its x differs between the point-charge and $coordinates blocks"},
      {"positions that disagree", edit(worked, "3.9000000000        0.0000000000        0.0000000000     3.90\n$end",
                                       "3.9000030000        0.0000000000        0.0000000000     3.90\n$end"),
       "line 8: ligand 2: its x differs between the point-charge and $coordinates blocks"},
      {"another symbol in the feff block", edit(worked, "   0O     2.063870   2\n    2.063790", "   0F     2.063870   2\n    2.063790"),
       "line 11: ligand 1 has another symbol than in the point-charge block"},
      {"distances that disagree", edit(edit(worked, "2.063870   2\n    2", "2.563870   2\n    2"), "2.064    1", "2.564    1"),
       "line 11: ligand 1: its distance differs between blocks"},
      // 5 Bohr = 2.645885 Angstrom in all three blocks, 3.9 Bohr away.
      {"distance that is not the position's",
       edit(edit(edit(worked, "2.063870   2\n    2", "2.645885   2\n    2"), "2.064    1", "2.646    1"),
            "0.0000000000     3.90\nO", "0.0000000000     5.00\nO"),
       "line 11: ligand 1: its distance does not match its position"},
      {"feff position elsewhere", edit(worked, "    2.063790    0.000000    0.000000   0O", "    2.063791    0.000000    0.000000   0O"),
       "line 12: ligand 2 lies elsewhere than in the point-charge block"},
      {"other centre in the coordinates", edit(worked, "Mg                0.0", "Ca                0.0"),
       "line 6: not the centre line of the $coordinates block"},
  };
  for (const Case& c : cases) {
    Cluster f;
    EXPECT_EQ(test::thrown([&] { read_ligands(c.text, f); }), c.error) << c.name;
  }
}

}  // namespace
}  // namespace kestrin
