// The command line as the binary sees it: the two echo lines, the cutoff or
// its default, the structure file name, and every way opening it can fail.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "process.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin::proc;
using namespace kestrin::proc::text;


const std::string kCellLines =
    "cell\n"
    "    10.000     0.000     0.000\n"
    "     0.000    10.000     0.000\n"
    "     0.000     0.000    10.000\n";

std::string ck_n_line(int n, double rcut) {
  char f[32];
  std::snprintf(f, sizeof f, "%8.2f", rcut);
  const std::string r = "  " + std::to_string(n);
  return "ck_n" + r + r + r + "    0.10    0.10    0.10" + f + "\n";
}

// Everything the MgO run prints up to and including the ck_n line.
std::string mgo_console_to_ck_n(const std::string& name, const std::string& cutoff_echo, bool default_line,
                                int n, double rcut) {
  return echo_lines(name, cutoff_echo) + (default_line ? kDefaultCutoff : "") + kCellLines + "atoms\n" +
         ck_e("$end") + ck_n_line(n, rcut);
}

std::string mgo_console(const std::string& name, const std::string& cutoff_echo, bool default_line, int n,
                        double rcut) {
  return mgo_console_to_ck_n(name, cutoff_echo, default_line, n, rcut) + report("Mg");
}

struct CutoffCase {
  const char* label;
  std::vector<std::string> cutoff_args;  // what follows the file name
  std::string echoed;                    // the 80 columns of the second echo line
  bool default_line;
  int n;  // image range printed in ck_n
  double rcut;
};

void PrintTo(const CutoffCase& c, std::ostream* os) { *os << c.label; }

class Cutoff : public ::testing::TestWithParam<CutoffCase> {};

TEST_P(Cutoff, EchoesAndSettlesTheCutoff) {
  const CutoffCase& c = GetParam();
  TempDir dir;
  write_file(dir / "mgo.coord", kMgO);
  std::vector<std::string> args = {"mgo.coord"};
  args.insert(args.end(), c.cutoff_args.begin(), c.cutoff_args.end());

  const Result r = run(dir.path(), args);
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.out, mgo_console("mgo.coord", c.echoed, c.default_line, c.n, c.rcut));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "ligands.dat"), report("Mg"));
}

const std::string k100 = "8" + std::string(79, ' ') + "xxxxxxxxxxxxxxxxxxxx";

INSTANTIATE_TEST_SUITE_P(
    Driver, Cutoff,
    ::testing::Values(
        CutoffCase{"only_file_name", {}, "", true, 2, 7.0},
        CutoffCase{"empty_argument", {""}, "", true, 2, 7.0},
        CutoffCase{"word", {"abc"}, "abc", true, 2, 7.0},
        CutoffCase{"plain_number", {"3.5"}, "3.5", false, 1, 3.5},
        CutoffCase{"comma_ends_value", {"8,5"}, "8,5", false, 2, 8.0},
        CutoffCase{"leading_comma", {",5"}, ",5", true, 2, 7.0},
        CutoffCase{"leading_semicolon", {";5"}, ";5", true, 2, 7.0},
        CutoffCase{"slash", {"/"}, "/", true, 2, 7.0},
        CutoffCase{"null_repeat", {"2*"}, "2*", true, 2, 7.0},
        CutoffCase{"value_then_words", {"3.5 Bohr please"}, "3.5 Bohr please", false, 1, 3.5},
        CutoffCase{"exponent_form", {"5d-1"}, "5d-1", false, 1, 0.5},
        CutoffCase{"negative_used_unchanged", {"-1"}, "-1", false, 1, -1.0},
        CutoffCase{"zero", {"0"}, "0", false, 1, 0.0},
        CutoffCase{"hundred_characters_cut_to_80", {k100}, k100.substr(0, 80), false, 2, 8.0},
        CutoffCase{"third_argument_ignored", {"3.5", "9"}, "3.5", false, 1, 3.5},
        CutoffCase{"further_arguments_ignored", {"abc", "9", "x"}, "abc", true, 2, 7.0}),
    [](const ::testing::TestParamInfo<CutoffCase>& info) { return std::string(info.param.label); });

TEST(DriverArguments, FileNameIsCutTo80Characters) {
  TempDir dir;
  const std::string name80(80, 'a');
  write_file(dir / name80, kMgO);
  const Result r = run(dir.path(), {std::string(100, 'a'), "3.5"});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.out, mgo_console(name80, "3.5", false, 1, 3.5));
  EXPECT_EQ(r.status, 0);
}

TEST(DriverArguments, TrailingBlanksOfTheNameAreDropped) {
  TempDir dir;
  write_file(dir / "mgo.coord", kMgO);
  const Result r = run(dir.path(), {"mgo.coord   ", "3.5"});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.out, mgo_console("mgo.coord", "3.5", false, 1, 3.5));
  EXPECT_EQ(r.status, 0);
}

TEST(DriverArguments, ReadableFileRunsForAnUnprivilegedUser) {
  TempDir dir;
  dir.open_to_all();
  write_file(dir / "mgo.coord", kMgO);
  fs::permissions(dir / "mgo.coord", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Result r = run(dir.path(), {"mgo.coord", "3.5"}, {.unprivileged = true});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, mgo_console("mgo.coord", "3.5", false, 1, 3.5));
  EXPECT_EQ(r.status, 0);
}

// Each way the structure file cannot be opened or read to its end: the
// console up to that point, the exact report, status 2, and no file made.
struct FatalCase {
  const char* label;
  std::function<void(const TempDir&)> setup;
  std::vector<std::string> args;
  bool unprivileged;
  std::string out;
  std::string err;
};

void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.label; }

class FatalOpen : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalOpen, ReportsAndCreatesNothing) {
  const FatalCase& c = GetParam();
  TempDir dir;
  if (c.unprivileged) dir.open_to_all();
  c.setup(dir);
  const auto before = dir.names();

  const Result r = run(dir.path(), c.args, {.unprivileged = c.unprivileged});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(dir.names(), before);
}

void nothing(const TempDir&) {}

void unreadable(const TempDir& d, fs::perms p) {
  write_file(d / "x.coord", kMgO);
  fs::permissions(d / "x.coord", p);
}

std::string first_echo(const std::string& name) { return "ligands for incoor file: " + pad(name, 80) + "\n"; }

INSTANTIATE_TEST_SUITE_P(
    Driver, FatalOpen,
    ::testing::Values(
        FatalCase{"no_arguments", nothing, {}, false, first_echo(""),
                  fatal_report(36, 15, "", "File '' does not exist")},
        FatalCase{"blank_name", nothing, {"   ", "8"}, false, first_echo(""),
                  fatal_report(36, 15, "", "File '' does not exist")},
        FatalCase{"missing_file", nothing, {"x.coord", "8"}, false, first_echo("x.coord"),
                  fatal_report(36, 15, "", "File 'x.coord' does not exist")},
        FatalCase{"leading_blank_kept",
                  [](const TempDir& d) { write_file(d / "x.coord", kMgO); },
                  {" x.coord", "8"}, false, first_echo(" x.coord"),
                  fatal_report(36, 15, "", "File ' x.coord' does not exist")},
        FatalCase{"missing_directory", nothing, {"nodir/x.coord", "8"}, false, first_echo("nodir/x.coord"),
                  fatal_report(36, 15, "", "File 'nodir/x.coord' does not exist")},
        FatalCase{"directory",
                  [](const TempDir& d) { fs::create_directory(d / "x"); },
                  {"x", "8"}, false, first_echo("x"),
                  fatal_report(36, 15, "", "'x' is a directory")},
        FatalCase{"no_permission_at_all",
                  [](const TempDir& d) { unreadable(d, fs::perms::owner_read | fs::perms::owner_write); },
                  {"x.coord", "8"}, true, first_echo("x.coord"),
                  fatal_report(36, 15, "", "Permission denied trying to open file 'x.coord'")},
        FatalCase{"write_only",
                  [](const TempDir& d) {
                    unreadable(d, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write);
                  },
                  {"x.coord", "8"}, true, first_echo("x.coord"),
                  fatal_report(36, 15, "", "Permission denied trying to open file 'x.coord'")},
        FatalCase{"end_of_file_in_coordinate_section",
                  [](const TempDir& d) { write_file(d / "x.coord", "$cell\n  10 0 0\n  0 10 0\n  0 0 10\n$coor\nMg 0 0 0\n"); },
                  {"x.coord", "8"}, false,
                  echo_lines("x.coord", "8") + kCellLines + "atoms\n",
                  fatal_report(79, 15, "x.coord", "End of file")},
        FatalCase{"end_of_file_after_default_cutoff",
                  [](const TempDir& d) { write_file(d / "x.coord", "$coor\nMg 0 0 0\n\n"); },
                  {"x.coord"}, false,
                  echo_lines("x.coord", "") + kDefaultCutoff + cluster_warning("x.coord") + "atoms\n",
                  fatal_report(79, 15, "x.coord", "End of file")}),
    [](const ::testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.label); });

}  // namespace
