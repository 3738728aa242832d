// kestrin-export --structure on reports that kestrin itself writes: the
// charges of the structure file, the Madelung potential of its crystal, and
// the refusal of a structure that did not make the report.
#include <gtest/gtest.h>

#include <cstdlib>

#include "export/export_run.h"

namespace kestrin::exporter {
namespace {

proc::fs::path example(const std::string& name) {
  return proc::fs::path(KESTRIN_SOURCE_DIR) / "examples" / (name + ".coord");
}

// Runs kestrin on `coord` with `rcut` in a fresh directory, then
// kestrin-export with `args` there.
proc::Result export_after_kestrin(const proc::TempDir& dir, const std::string& coord, const std::string& rcut,
                                  const std::vector<std::string>& args) {
  EXPECT_EQ(proc::run(dir.path(), {coord, rcut}).status, 0);
  return proc::run_export(dir.path(), args);
}

double figure(const std::string& report, const std::string& name) {
  std::string key = "\n";
  key += name;
  key += ": ";
  std::string text = "\n";
  text += report;
  const std::size_t p = text.find(key);
  EXPECT_NE(p, std::string::npos) << name;
  return p == std::string::npos ? 0.0 : std::strtod(text.c_str() + p + key.size(), nullptr);
}

// Rock-salt MgO with charges +2 and -2: the potential at Mg is
// -2 M / d Hartree per e with M = 1.747565 and d = 3.9797648046 Bohr, that
// is -23.89772 V; to six significant digits of M.
TEST(ExportStructure, MadelungPotentialOfRockSalt) {
  proc::TempDir dir;
  const std::string coord = example("rocksalt_mgo").string();
  const proc::Result r = export_after_kestrin(dir, coord, "8", {"--check", "--structure", coord});
  ASSERT_EQ(r.status, 0) << r.err;
  const double expect = -2 * 1.747565 / 3.9797648046 * 27.211386245988;
  EXPECT_NEAR(figure(r.out, "Madelung potential at the centre"), expect, 5e-7 * 23.9);
  // The figures derived from it, each from the printed ones.
  const double v = figure(r.out, "potential at the centre from the point charges");
  EXPECT_NEAR(figure(r.out, "difference"), v - figure(r.out, "Madelung potential at the centre"), 2e-6);
  EXPECT_EQ(r.out.find("note: the cell is not neutral"), std::string::npos);
}

// Charges of more than three decimals (columns 41-49 of the charge block)
// come whole from the structure file.
TEST(ExportStructure, ChargesComeWholeFromTheStructure) {
  proc::TempDir dir;
  proc::write_file(dir / "mgo.coord",
                   "$cell\n  7.8 0 0\n  0 7.8 0\n  0 0 7.8\n$coor\nMg 0 0 0\nO  3.9 0 0\n$end\n"
                   "                       Hirshfeld charges\n  atom  element              charge\n"
                   "     1  Mg                              1.2345678\n"
                   "     2  O                               -1.234567\n");
  const proc::Result r = export_after_kestrin(dir, "mgo.coord", "4", {"--to", "orca", "--structure", "mgo.coord"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "2\n"
            " -1.234567       -2.0637903000        0.0000000000        0.0000000000\n"
            " -1.234567        2.0637903000        0.0000000000        0.0000000000\n");
  // Without the structure, ligands.dat's three decimals.
  EXPECT_EQ(proc::run_export(dir.path(), {"--to", "orca"}).out.substr(2, 10), "    -1.235");
}

TEST(ExportStructure, StructuresThatDidNotMakeTheReport) {
  proc::TempDir dir;
  proc::write_file(dir / "two.coord", "$cell\n  7.8 0 0\n  0 7.8 0\n  0 0 7.8\n$coor\nMg 0 0 0\nO  3.9 0 0\n$end\n");
  proc::write_file(dir / "one.coord", "$cell\n  7.8 0 0\n  0 7.8 0\n  0 0 7.8\n$coor\nMg 0 0 0\n$end\n");
  proc::write_file(dir / "moved.coord", "$cell\n  7.8 0 0\n  0 7.8 0\n  0 0 7.8\n$coor\nMg 0 0 0\nO  3.8 0 0\n$end\n");
  proc::write_file(dir / "centre.coord", "$cell\n  7.8 0 0\n  0 7.8 0\n  0 0 7.8\n$coor\nO 0 0 0\nMg  3.9 0 0\n$end\n");
  ASSERT_EQ(proc::run(dir.path(), {"two.coord", "4"}).status, 0);
  struct Case {
    const char* file;
    const char* err;
  };
  const Case cases[] = {
      {"one.coord", "kestrin-export: one.coord: ligand 1 comes from ion 2, but the structure file has only 1 ions\n"},
      {"moved.coord", "kestrin-export: moved.coord: ligand 1 is not an image of ion 2 under a whole lattice translation\n"},
      {"centre.coord", "kestrin-export: centre.coord: its first ion is O, the report's centre is Mg\n"},
      {"none.coord", nullptr},
  };
  for (const Case& c : cases) {
    const proc::Result r = proc::run_export(dir.path(), {"--check", "--structure", c.file});
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_EQ(r.out, "") << c.file;
    if (c.err) EXPECT_EQ(r.err, c.err);
    else EXPECT_EQ(r.err.rfind("kestrin-export: none.coord: ", 0), 0u) << r.err;
  }
}

TEST(ExportStructure, ClusterGetsNoEwaldSum) {
  proc::TempDir dir;
  const std::string coord = example("cluster_ce_caf2").string();
  const proc::Result r = export_after_kestrin(dir, coord, "8", {"--check", "--structure", coord});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("note: no Ewald sum: the structure is a cluster (no $cell)\n"), std::string::npos);
  EXPECT_EQ(r.out.find("Madelung"), std::string::npos);
}

}  // namespace
}  // namespace kestrin::exporter
