// What kestrin-import writes and how kestrin reads it back: the charge block,
// the column layout, the cluster warning, standard input, replacing a file.
#include <gtest/gtest.h>

#include <sstream>

#include "import/import_run.h"

namespace kestrin::proc {
namespace {

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

struct ChargeCase {
  std::string label;
  std::vector<std::string> args;
  std::string console_line;  // kestrin's line on the charges it took
  std::string warning;       // empty: none
};

void PrintTo(const ChargeCase& c, std::ostream* os) { *os << c.label; }

class ImportCharges : public ::testing::TestWithParam<ChargeCase> {};

TEST_P(ImportCharges, KestrinTakesTheWrittenBlock) {
  const ChargeCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"-o", "s.coord", data_path("rutile.cif")});
  const Result imp = run_import(dir.path(), args);
  ASSERT_EQ(imp.status, 0) << imp.err;
  if (c.warning.empty()) {
    EXPECT_EQ(imp.err, "");
  } else {
    EXPECT_EQ(imp.err, "kestrin-import: " + data_path("rutile.cif") + ": warning: " + c.warning + "\n");
  }
  const Result run_k = run(dir.path(), {"s.coord", "5"});
  EXPECT_NE(run_k.out.find("\n" + c.console_line + "\n"), std::string::npos) << run_k.out.substr(0, 600);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ImportCharges,
    ::testing::Values(
        ChargeCase{"given", {"--charge", "Ti=2.5", "--charge", "O=-1.25"}, "Hirshfeld charges Ti    2.500", ""},
        ChargeCase{"oxidation_numbers", {"--charges=oxidation"}, "Hirshfeld charges Ti    4.000", ""},
        ChargeCase{"oxidation_numbers_oxygen_centre", {"--charges=oxidation", "--centre=O1"},
                   "Hirshfeld charges O    -2.000", ""},
        ChargeCase{"given_overrides_oxidation", {"--charges=oxidation", "--charge=Ti=3"},
                   "Hirshfeld charges Ti    3.000", "the charges add up to -2.00000 per cell, not 0"},
        // 2 x 0.000004 is not zero, but the written 0.00000 is.
        ChargeCase{"neutral_as_written", {"--charge", "Ti=0.000004", "--charge", "O=0"},
                   "Hirshfeld charges Ti    0.000", ""},
        ChargeCase{"common_oxidation_states", {"--charges=guess"}, "Hirshfeld charges Ti    4.000", ""},
        ChargeCase{"kestrin_formal_and_guess", {"--charges=formal"}, "a wild guess for the charges is used", ""}),
    [](const auto& info) { return info.param.label; });

TEST(ImportOutput, ColumnsKestrinReads) {
  TempDir dir;
  const Result imp = run_import(dir.path(), {"--charges=oxidation", data_path("yag.cif")});
  ASSERT_EQ(imp.status, 0) << imp.err;
  const std::vector<std::string> l = lines_of(imp.out);
  std::size_t i = 0;
  while (i < l.size() && l[i] != "$cell") {
    EXPECT_EQ(l[i][0], '#') << l[i];
    ++i;
  }
  ASSERT_LT(i + 4, l.size());
  for (std::size_t k = i + 1; k <= i + 3; ++k) EXPECT_EQ(l[k].substr(0, 3), "   ") << l[k];
  EXPECT_EQ(l[i + 4], "$coor");
  for (const std::string& line : l) EXPECT_LE(line.size(), 80u) << line;
  std::size_t end = i + 5;
  while (end < l.size() && l[end] != "$end") ++end;
  EXPECT_EQ(end - (i + 5), 160u);
  ASSERT_EQ(l.size(), end + 3 + 160);
  EXPECT_EQ(l[end + 1].substr(23, 9), "Hirshfeld");
  // Y first (+3), then Al (+3), then O (-2), in columns 41-49.
  EXPECT_EQ(l[end + 3].substr(40), "  3.00000");
  EXPECT_EQ(l[end + 3 + 159].substr(40), " -2.00000");
}

TEST(ImportOutput, ClusterWarnsOfTheBoxImages) {
  // Ce on a Ca site of fluorite CaF2 with its eight F at a/4 (1,1,1),
  // a = 5.463 (Wyckoff, Crystal Structures, 1963). The nearest image of the
  // 100 Bohr box: 100 - 2.580896 along one axis, 2.580896 along the others.
  TempDir dir;
  std::string xyz = "9\nCe in CaF2\nCe 0 0 0\n";
  for (const char* s : {"F 1.36575 1.36575 1.36575", "F -1.36575 1.36575 1.36575", "F 1.36575 -1.36575 1.36575",
                        "F 1.36575 1.36575 -1.36575", "F -1.36575 -1.36575 1.36575", "F -1.36575 1.36575 -1.36575",
                        "F 1.36575 -1.36575 -1.36575", "F -1.36575 -1.36575 -1.36575"}) {
    xyz += std::string(s) + "\n";
  }
  write_file(dir / "cef8.xyz", xyz);
  const Result imp = run_import(dir.path(), {"-o", "c.coord", "cef8.xyz"});
  ASSERT_EQ(imp.status, 0) << imp.err;
  EXPECT_EQ(imp.err,
            "kestrin-import: cef8.xyz: warning: no cell: kestrin places the ions in a periodic cube of edge 100 "
            "Bohr; no image of it reaches the shell for cutoffs below 97.487 Bohr\n");
  EXPECT_EQ(read_file(dir / "c.coord").find("$cell"), std::string::npos);
  const Shell s = first_shell(dir, "c.coord", "5");
  EXPECT_NE(s.console.find("Warning, no cell vectors"), std::string::npos);
  EXPECT_EQ(s.count, 8);
  EXPECT_EQ(s.elements, "F");
  EXPECT_NEAR(s.r, 2.3655, shell_room);  // a sqrt(3) / 4
}

TEST(ImportOutput, WarnsOfIonsFarCloserThanTheirCovalentRadii) {
  // Na 1.66 + Cl 1.02 = 2.68 Angstrom; 0.3 through the cell face.
  TempDir dir;
  write_file(dir / "c.xyz", "2\nLattice=\"5 0 0 0 5 0 0 0 5\"\nNa 0 0 0\nCl 0 0 4.7\n");
  const Result imp = run_import(dir.path(), {"c.xyz"});
  EXPECT_EQ(imp.status, 0);
  EXPECT_EQ(imp.err,
            "kestrin-import: c.xyz: warning: ions 1 (Na) and 2 (Cl) are 0.3000 Angstrom apart, less than 0.7 of the "
            "sum of their covalent radii, 2.6800\n");
}

TEST(ImportOutput, StandardInputAndReplacingAFile) {
  TempDir dir;
  write_file(dir / "out.coord", "old\n");
  Options opt;
  opt.stdin_path = data_path("rutile.cif");
  const Result imp = run_import(dir.path(), {"--charges=oxidation", "-o", "out.coord", "-"}, opt);
  ASSERT_EQ(imp.status, 0) << imp.err;
  const std::string out = read_file(dir / "out.coord");
  EXPECT_NE(out.find("# source: (standard input)\n"), std::string::npos) << out;
  EXPECT_EQ(coor_ions(out), 6);
  EXPECT_EQ(dir.names(), (std::set<std::string>{"out.coord"}));
  // A failed run leaves the old file as it was.
  write_file(dir / "bad.cif", "data_x\n");
  EXPECT_EQ(run_import(dir.path(), {"-o", "out.coord", "bad.cif"}).status, 1);
  EXPECT_EQ(read_file(dir / "out.coord"), out);
}

}  // namespace
}  // namespace kestrin::proc
