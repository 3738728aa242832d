// kestrin-export as a user meets it: its options, statuses, messages and
// the files it leaves.
#include <gtest/gtest.h>

#include <algorithm>

#include "export/export_run.h"

namespace kestrin::exporter {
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
      {{}, "nothing to do: give --to FORMAT, --check or --shells (see --help)"},
      {{"--to", "orca", "--edge", "K"}, "--edge and --max-atoms go only with --to feff"},
      {{"--check", "--max-atoms", "10"}, "--edge and --max-atoms go only with --to feff"},
      {{"--to", "feff", "--edge", "k"}, "--edge needs K, L1, L2, L3 or M1 to M5, not k"},
      {{"--to", "feff", "--max-atoms", "0"}, "--max-atoms needs a whole number of at least 1, not 0"},
      {{"--to", "feff", "--max-atoms", "1e3"}, "--max-atoms needs a whole number of at least 1, not 1e3"},
      {{"--to", "pdb"}, "unknown format pdb (see --help)"},
      {{"--to"}, "option '--to' needs a value"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--check=yes"}, "--check takes no value"},
      {{"--check", "a.dat", "b.dat"}, "more than one ligands file: a.dat and b.dat"},
      {{"--to", "orca", "--qm", "3"}, "--qm needs --qm-out FILE for the quantum region"},
      {{"--check", "--qm-out", "q.xyz"}, "--qm-out needs --qm RADIUS"},
      {{"--to", "feff", "--qm", "3", "--qm-out", "q.xyz"}, "--qm does not go with --to feff"},
      {{"--to", "xyz", "--qm=3", "--qm-out=q.xyz"}, "--qm does not go with --to xyz"},
      {{"--to", "orca", "--qm", "-1", "--qm-out", "q.xyz"}, "--qm: a positive distance in Angstrom, got '-1'"},
      {{"--to", "orca", "--qm", "0", "--qm-out", "q.xyz"}, "--qm: a positive distance in Angstrom, got '0'"},
      {{"--check", "-o", "out.txt"}, "-o needs --to FORMAT"},
  };
  proc::TempDir dir;
  for (const Case& c : cases) {
    const proc::Result r = run_export(dir.path(), c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, "kestrin-export: " + c.err + "\nTry 'kestrin-export --help' for more information.\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_TRUE(dir.names().empty());
}

TEST(ExportCli, HelpAndVersion) {
  proc::TempDir dir;
  const proc::Result h = run_export(dir.path(), {"--help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.out.rfind("Usage: kestrin-export ", 0), 0u);
  const proc::Result v = run_export(dir.path(), {"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "kestrin-export 1.0\n");
  // -h anywhere before --, and over any other fault of the line.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-h"}, {"--to", "pdb", "--help"}, {"--bogus", "-h"}}) {
    const proc::Result r = run_export(dir.path(), args);
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_EQ(r.out, h.out);
    EXPECT_EQ(r.err, "");
  }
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

// -o naming the report being read, under any name, would replace it.
TEST(ExportCli, OutputThatIsTheInputIsRefused) {
  proc::TempDir dir;
  const std::string dat = read_file(export_data("mgo_8.dat"));
  proc::write_file(dir / "ligands.dat", dat);
  proc::fs::create_directory(dir / "sub");
  proc::fs::create_hard_link(dir / "ligands.dat", dir / "sub" / "other.dat");
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  const Case cases[] = {
      {{"--to", "orca", "-o", "ligands.dat"}, "ligands.dat"},
      {{"--to", "orca", "-o", "./ligands.dat", "ligands.dat"}, "./ligands.dat"},
      {{"--to", "orca", "-o", "sub/other.dat"}, "sub/other.dat"},
      {{"--to", "orca", "--qm", "2.2", "--qm-out", "sub/../ligands.dat", "-o", "pc.orca"}, "sub/../ligands.dat"},
  };
  for (const Case& c : cases) {
    const proc::Result r = run_export(dir.path(), c.args);
    EXPECT_EQ(r.status, 1) << c.named;
    EXPECT_EQ(r.err, "kestrin-export: " + c.named + ": is the ligands file being read; give another name\n");
    EXPECT_EQ(read_file(dir / "ligands.dat"), dat);
  }
  const proc::Result piped =
      run_export(dir.path(), {"--to", "orca", "-o", "ligands.dat", "-"}, {.stdin_path = (dir / "ligands.dat").string()});
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(read_file(dir / "ligands.dat"), dat);
  EXPECT_EQ(dir.names(), (std::set<std::string>{"ligands.dat", "sub"}));
}

// A report whose lines end in CR LF (copied through another system) reads
// as the same report.
TEST(ExportCli, ReportWithCrLfLineEndsIsRead) {
  proc::TempDir dir;
  std::string dat = read_file(export_data("mgo_8.dat"));
  for (std::size_t p = 0; (p = dat.find('\n', p)) != std::string::npos; p += 2) dat.insert(p, 1, '\r');
  proc::write_file(dir / "crlf.dat", dat);
  const proc::Result r = run_export(dir.path(), {"--to", "orca", "crlf.dat"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, read_file(export_data("mgo_8.orca")));
}

// MgO's report at cutoff 8 Bohr by shells: 6 O at 2.106 Angstrom (the
// position, 3.9797648046 Bohr x 0.529177), 12 Mg at 2.106 sqrt 2, 8 O at
// 2.106 sqrt 3, 6 Mg at 4.212; charges -2 and +2 summed.
TEST(ExportCli, ShellsListTheReportByShell) {
  proc::TempDir dir;
  const proc::Result r = run_export(dir.path(), {"--shells", export_data("mgo_8.dat").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "# shell  distance (Angstrom)  count  ligands so far  their charge (e)  elements\n"
            "      1             2.106000      6               6           -12.000  O 6\n"
            "      2             2.978334     12              18            12.000  Mg 12\n"
            "      3             3.647699      8              26            -4.000  O 8\n"
            "      4             4.212000      6              32             8.000  Mg 6\n");
  // With a format written, the list goes to standard error.
  const proc::Result both = run_export(dir.path(), {"--to", "orca", "--shells", export_data("mgo_8.dat").string()});
  EXPECT_EQ(both.out, read_file(export_data("mgo_8.orca")));
  EXPECT_EQ(both.err, r.out);
}

// NWChem takes 25000 bq centres unless its input raises the limit: above
// that, the export says which setting does it. Rock salt at cutoff 75 Bohr
// gives some 28000 ligands.
TEST(ExportCli, NwchemPastItsBqLimitNamesTheSetting) {
  proc::TempDir dir;
  const proc::fs::path coord = proc::fs::path(KESTRIN_SOURCE_DIR) / "examples" / "rocksalt_mgo.coord";
  ASSERT_EQ(proc::run(dir.path(), {coord.string(), "75"}, {.stdout_path = "/dev/null"}).status, 0);
  const std::string dat = read_file(dir / "ligands.dat");
  const std::size_t count = static_cast<std::size_t>(std::count(dat.begin(), dat.begin() + dat.find("\nEnd\n"), '\n'));
  ASSERT_GT(count, 25000u);
  const proc::Result r = run_export(dir.path(), {"--to", "nwchem", "-o", "bq.nw"});
  EXPECT_EQ(r.status, 0);
  const std::string n = std::to_string(count);
  EXPECT_EQ(r.err, "warning: " + n + " point charges: NWChem stops past 25000 bq centres unless the input raises the "
                   "limit, with `set bq:max_nbq " + n + "` before the bq block\n");
}

}  // namespace
}  // namespace kestrin::exporter
