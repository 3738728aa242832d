// kestrin-export as a user meets it: its options, statuses, messages and
// the files it leaves.
#include <gtest/gtest.h>

#include "export/export_run.h"

namespace kestrin {
namespace {

using proc::export_data;
using proc::read_file;
using proc::run_export;

TEST(ExportCli, BadUsageIsStatusTwoWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{}, "nothing to do: give --to FORMAT or --check (see --help)"},
      {{"--to", "pdb"}, "unknown format pdb (see --help)"},
      {{"--to"}, "--to needs a value"},
      {{"--bogus"}, "unknown option --bogus (see --help)"},
      {{"--check=yes"}, "--check takes no value"},
      {{"--check", "a.dat", "b.dat"}, "more than one ligands file: a.dat and b.dat"},
      {{"--to", "orca", "--qm", "3"}, "--qm needs --qm-out FILE for the quantum region"},
      {{"--check", "--qm-out", "q.xyz"}, "--qm-out needs --qm RADIUS"},
      {{"--to", "feff", "--qm", "3", "--qm-out", "q.xyz"}, "--qm does not go with --to feff"},
      {{"--to", "xyz", "--qm=3", "--qm-out=q.xyz"}, "--qm does not go with --to xyz"},
      {{"--to", "orca", "--qm", "-1", "--qm-out", "q.xyz"}, "--qm needs a radius in Angstrom, not -1"},
      {{"--check", "-o", "out.txt"}, "-o needs --to FORMAT"},
  };
  proc::TempDir dir;
  for (const Case& c : cases) {
    const proc::Result r = run_export(dir.path(), c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, "kestrin-export: " + c.err + "\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(dir.names().empty());
}

TEST(ExportCli, HelpAndVersion) {
  proc::TempDir dir;
  const proc::Result h = run_export(dir.path(), {"--help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.out.rfind("usage: kestrin-export ", 0), 0u);
  const proc::Result v = run_export(dir.path(), {"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "kestrin-export 1.0\n");
}

TEST(ExportCli, InputFromTheDefaultNameAPathOrStandardInput) {
  proc::TempDir dir;
  const std::string orca = read_file(export_data("mgo_8.orca"));
  proc::write_file(dir / "ligands.dat", read_file(export_data("mgo_8.dat")));
  EXPECT_EQ(run_export(dir.path(), {"--to", "orca"}).out, orca);
  EXPECT_EQ(run_export(dir.path(), {"--to", "orca", "-"}, {.stdin_path = export_data("mgo_8.dat").string()}).out, orca);

  const proc::Result missing = run_export(dir.path(), {"--to", "orca", "nope.dat"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "kestrin-export: nope.dat: No such file or directory\n");
  proc::write_file(dir / "cut.dat", "    1.000000  \n");
  const proc::Result cut = run_export(dir.path(), {"--check", "-"}, {.stdin_path = (dir / "cut.dat").string()});
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.err, "kestrin-export: standard input: line 1: not the header of a kestrin ligands.dat\n");
}

TEST(ExportCli, OutputFileIsWholeOrAbsent) {
  proc::TempDir dir;
  const std::string data = export_data("mgo_8.dat").string();
  const proc::Result ok = run_export(dir.path(), {"--to", "xtb", "-o", "pc.xtb", data});
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "");
  EXPECT_EQ(read_file(dir / "pc.xtb"), read_file(export_data("mgo_8.xtb")));

  // A failed export leaves an existing file as it was and no temporary file.
  std::string mgo = read_file(export_data("mgo_8.dat"));
  for (std::size_t p = 0; (p = mgo.find("O ", p)) != std::string::npos;) mgo.replace(p, 2, "Q ");
  proc::write_file(dir / "q.dat", mgo);
  const proc::Result bad = run_export(dir.path(), {"--to", "feff", "-o", "pc.xtb", "q.dat"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "kestrin-export: q.dat: symbol Q is not an element\n");
  EXPECT_EQ(read_file(dir / "pc.xtb"), read_file(export_data("mgo_8.xtb")));
  EXPECT_EQ(dir.names(), (std::set<std::string>{"pc.xtb", "q.dat"}));

  const proc::Result nodir = run_export(dir.path(), {"--to", "orca", "-o", "no/pc.txt", data});
  EXPECT_EQ(nodir.status, 1);
  EXPECT_EQ(nodir.err, "kestrin-export: no/pc.txt: No such file or directory\n");

  // "-o -" is standard output; with a format written, the check goes to
  // standard error.
  const proc::Result both = run_export(dir.path(), {"--to", "orca", "-o", "-", "--check", data});
  EXPECT_EQ(both.out, read_file(export_data("mgo_8.orca")));
  EXPECT_EQ(both.err.rfind("point charges: 32\n", 0), 0u);
}

TEST(ExportCli, ReportWithoutLigandsExportsNothing) {
  proc::TempDir dir;
  proc::write_file(dir / "ligands.dat",
                   "    1.000000      x y z                   q          radius from O \n"
                   "End\n$coordinates\n"
                   "O                 0.0000000000        0.0000000000        0.0000000000\n"
                   "$end\nfeff input\n");
  EXPECT_EQ(run_export(dir.path(), {"--to", "orca"}).out, "0\n");
  EXPECT_EQ(run_export(dir.path(), {"--to", "turbomole"}).out, "$point_charges\n$end\n");
  const proc::Result c = run_export(dir.path(), {"--check"});
  EXPECT_EQ(c.status, 0);
  EXPECT_NE(c.out.find("point charges: 0\n"), std::string::npos);
  EXPECT_NE(c.out.find("note: the report holds no ligands\n"), std::string::npos);
}

}  // namespace
}  // namespace kestrin
