// Faults from the world around a run: full devices, permissions, names that
// collide, stale reports, and structure files that are not what they claim.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "process.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin::proc;
using namespace kestrin::proc::text;


// The MgO run with cutoff 8 up to the ck_n line, i.e. before the report opens.
std::string mgo_before_report(const std::string& name) {
  return echo_lines(name, "8") +
         "cell\n"
         "    10.000     0.000     0.000\n"
         "     0.000    10.000     0.000\n"
         "     0.000     0.000    10.000\n"
         "atoms\n" +
         ck_e("$end") + "ck_n  2  2  2    0.10    0.10    0.10    8.00\n";
}

const fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

// A write failure is reported against the unit that failed; the statement
// during which it surfaces depends on buffering, so its number is not fixed.
::testing::AssertionResult is_write_report(const std::string& err, int unit, const std::string& file,
                                           const std::string& message) {
  const std::string head = "At line ";
  const std::string tail = " of file kestrin (unit = " + std::to_string(unit) + ", file = '" + file +
                           "')\nOstrel runtime error: " + message + "\n";
  bool ok = err.size() > head.size() + tail.size() && err.compare(0, head.size(), head) == 0 &&
            err.compare(err.size() - tail.size(), tail.size(), tail) == 0;
  if (ok) {
    const std::string number = err.substr(head.size(), err.size() - head.size() - tail.size());
    ok = number.find_first_not_of("0123456789") == std::string::npos;
  }
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "stderr was:\n" << err;
}

TEST(FaultInjection, ReportOnFullDevice) {
  TempDir dir;
  write_file(dir / "mgo.coord", kMgO);
  fs::create_symlink("/dev/full", dir / "ligands.dat");

  const Result r = run(dir.path(), {"mgo.coord", "8"});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_TRUE(is_write_report(r.err, 66, "ligands.dat", "No space left on device"));
  EXPECT_EQ(r.status, 2);
  const std::string echoes = echo_lines("mgo.coord", "8");
  EXPECT_EQ(r.out.substr(0, echoes.size()), echoes);
  EXPECT_TRUE(fs::is_symlink(dir / "ligands.dat"));
}

TEST(FaultInjection, ConsoleOnFullDevice) {
  TempDir dir;
  write_file(dir / "mgo.coord", kMgO);

  const Result r = run(dir.path(), {"mgo.coord", "8"}, {.stdout_path = "/dev/full"});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_TRUE(is_write_report(r.err, 6, "stdout", "No space left on device"));
  EXPECT_EQ(r.status, 2);
}

TEST(FaultInjection, ReadOnlyStaleReportIsLeftAlone) {
  TempDir dir;
  dir.open_to_all();
  write_file(dir / "mgo.coord", kMgO);
  const std::string old = "an older report\nwith two lines\n";
  write_file(dir / "ligands.dat", old);
  fs::permissions(dir / "ligands.dat", kReadOnly);

  const Result r = run(dir.path(), {"mgo.coord", "8"}, {.unprivileged = true});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.out, mgo_before_report("mgo.coord"));
  EXPECT_EQ(r.err, fatal_report(172, 66, "ligands.dat", "Cannot write to file opened for READ"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(read_file(dir / "ligands.dat"), old);
}

TEST(FaultInjection, DirectoryWithoutWritePermission) {
  TempDir dir;
  write_file(dir / "mgo.coord", kMgO);
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);

  const Result r = run(dir.path(), {"mgo.coord", "8"}, {.unprivileged = true});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.out, mgo_before_report("mgo.coord"));
  EXPECT_EQ(r.err, fatal_report(169, 66, "", "Permission denied trying to open file 'ligands.dat'"));
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(fs::exists(dir / "ligands.dat"));
}

TEST(FaultInjection, ReportNameIsADirectory) {
  TempDir dir;
  write_file(dir / "mgo.coord", kMgO);
  fs::create_directory(dir / "ligands.dat");

  const Result r = run(dir.path(), {"mgo.coord", "8"});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.out, mgo_before_report("mgo.coord"));
  EXPECT_EQ(r.err, fatal_report(169, 66, "", "'ligands.dat' is a directory"));
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(fs::is_directory(dir / "ligands.dat"));
}

TEST(FaultInjection, StructureFileNamedLikeTheReport) {
  TempDir dir;
  write_file(dir / "ligands.dat", kMgO);

  const Result r = run(dir.path(), {"ligands.dat", "8"});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.out, mgo_before_report("ligands.dat"));
  EXPECT_EQ(r.err, fatal_report(169, 66, "", "File already opened in another unit"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(read_file(dir / "ligands.dat"), kMgO);
}

TEST(FaultInjection, StructureFileReachedThroughALinkNamedLikeTheReport) {
  TempDir dir;
  write_file(dir / "mgo.coord", kMgO);
  fs::create_symlink("mgo.coord", dir / "ligands.dat");

  const Result r = run(dir.path(), {"mgo.coord", "8"});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.err, fatal_report(169, 66, "", "File already opened in another unit"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(read_file(dir / "mgo.coord"), kMgO);
}

TEST(FaultInjection, StaleReportKeepsOnlyThisRun) {
  TempDir dir;
  write_file(dir / "mgo.coord", kMgO);
  std::string stale;
  for (int i = 1; i <= 1000; ++i) stale += "stale line " + std::to_string(i) + " of an earlier report\n";
  write_file(dir / "ligands.dat", stale);
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(dir / "ligands.dat", mode);

  const Result r = run(dir.path(), {"mgo.coord", "8"});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, mgo_before_report("mgo.coord") + report("Mg"));
  EXPECT_EQ(read_file(dir / "ligands.dat"), report("Mg"));
  EXPECT_EQ(fs::status(dir / "ligands.dat").permissions(), mode);
}

TEST(FaultInjection, NewReportIsCreated) {
  TempDir dir;
  write_file(dir / "mgo.coord", kMgO);
  const Result r = run(dir.path(), {"mgo.coord", "8"});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "ligands.dat"), report("Mg"));
}

TEST(FaultInjection, StructureFileMissingIsNotCreated) {
  TempDir dir;
  const Result r = run(dir.path(), {"gone.coord", "8"});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.err, fatal_report(36, 15, "", "File 'gone.coord' does not exist"));
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(dir.names().empty());
}

TEST(FaultInjection, StructureFileIsADirectory) {
  TempDir dir;
  fs::create_directory(dir / "d.coord");
  const Result r = run(dir.path(), {"d.coord", "8"});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.out, "ligands for incoor file: " + pad("d.coord", 80) + "\n");
  EXPECT_EQ(r.err, fatal_report(36, 15, "", "'d.coord' is a directory"));
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(fs::exists(dir / "ligands.dat"));
}

TEST(FaultInjection, StructureFileUnreadable) {
  TempDir dir;
  dir.open_to_all();
  write_file(dir / "mgo.coord", kMgO);
  fs::permissions(dir / "mgo.coord", fs::perms::owner_read | fs::perms::owner_write);
  const Result r = run(dir.path(), {"mgo.coord", "8"}, {.unprivileged = true});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.err, fatal_report(36, 15, "", "Permission denied trying to open file 'mgo.coord'"));
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(fs::exists(dir / "ligands.dat"));
}

TEST(FaultInjection, StructureFileEmpty) {
  TempDir dir;
  write_file(dir / "e.coord", "");
  const Result r = run(dir.path(), {"e.coord", "8"});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.out, echo_lines("e.coord", "8") + "Error: no lattice cell found\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(dir / "ligands.dat"));
  EXPECT_EQ(read_file(dir / "e.coord"), "");
}

// Deterministic noise, so that a failing input can be reproduced.
std::string noise(std::uint64_t seed, std::size_t n, bool printable) {
  std::string s;
  std::uint64_t x = seed * 6364136223846793005ULL + 1442695040888963407ULL;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    unsigned b = static_cast<unsigned>(x >> 56);
    if (printable) {
      const char pool[] = "0123456789.+-eEdD,;/ *'\"\t\n\n\n$abcdefgHirshfeldNaClO ";
      b = static_cast<unsigned char>(pool[b % (sizeof pool - 1)]);
    }
    s.push_back(static_cast<char>(b));
  }
  return s;
}

std::string hirshfeld_tail(std::uint64_t seed) {
  std::string s = std::string(23, ' ') + "Hirshfeld charges\n header\n";
  for (int i = 0; i < 4; ++i) s += std::string(40, ' ') + noise(seed + i, 12, true).substr(0, 9) + "\n";
  return s;
}

// Each case stores the status its run ends with: 0 complete or an orderly
// stop with its message, 1 input that gives no usable table, 2 a fatal
// input error (a value list that does not read).
struct GarbageCase {
  std::string label;
  std::string content;
  std::string cutoff;
  int status;
};

void PrintTo(const GarbageCase& c, std::ostream* os) { *os << c.label; }

class Garbage : public ::testing::TestWithParam<GarbageCase> {};

TEST_P(Garbage, NeverCrashes) {
  const GarbageCase& c = GetParam();
  TempDir dir;
  write_file(dir / "g.coord", c.content);
  const Result r = run(dir.path(), {"g.coord", c.cutoff}, {.time_limit_seconds = 20});
  ASSERT_TRUE(r.clean_end()) << "signal " << r.signal << (r.timed_out ? " (timed out)" : "") << "\n" << r.err;
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out.substr(0, 105), "ligands for incoor file: " + pad("g.coord", 80));
  EXPECT_EQ(read_file(dir / "g.coord"), c.content);
  if (r.status == 0) {
    // Every line of a finished report is echoed at the end of the console.
    ASSERT_TRUE(fs::exists(dir / "ligands.dat"));
    const std::string rep = read_file(dir / "ligands.dat");
    ASSERT_LE(rep.size(), r.out.size());
    EXPECT_EQ(r.out.substr(r.out.size() - rep.size()), rep);
  }
}

std::vector<GarbageCase> garbage_cases() {
  std::vector<GarbageCase> v;
  v.push_back({"nul_bytes", std::string(5000, '\0'), "8", 1});
  v.push_back({"one_long_line", std::string(100000, '7'), "8", 1});
  v.push_back({"lone_carriage_returns", std::string(3000, '\r'), "8", 1});
  v.push_back({"coor_then_nul_lines", "$coor\n" + std::string(300, '\0') + "\n$end\n", "8", 0});
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    const std::string n = std::to_string(seed);
    v.push_back({"binary_" + n, noise(seed, 4096, false), "8", 1});
  }

  v.push_back({"cell_then_binary", "$cell\n" + noise(11, 3000, false), "8", 2});
  v.push_back({"cell_then_text_noise", "$cell\n" + noise(12, 3000, true), "8", 2});
  v.push_back({"coor_then_binary", "$coor\n" + noise(13, 3000, false), "8", 2});
  v.push_back({"coor_then_text_noise", "$coor\n" + noise(14, 3000, true), "8", 0});
  v.push_back({"vectors_of_noise",
               "$cell\n  " + noise(15, 20, true) + "\n  " + noise(16, 20, true) + "\n  " + noise(17, 20, true) +
                   "\n$coor\nNa 0 0 0\n$end\n",
               "8", 2});
  v.push_back({"charges_of_noise", kMgO + hirshfeld_tail(18), "8", 0});
  v.push_back({"mgo_then_binary", kMgO + noise(19, 3000, false), "8", 0});
  v.push_back({"cutoff_nan", kMgO, "nan", 0});
  v.push_back({"cutoff_negative_infinity", kMgO, "-inf", 0});
  v.push_back({"cutoff_beyond_range", kMgO, "1e400", 1});
  v.push_back({"cutoff_high_bytes", kMgO, "\x80\xff\x01", 0});
  v.push_back({"cutoff_open_quote", kMgO, "'8", 0});
  v.push_back({"cutoff_huge_repeat", kMgO, "999999999999*8", 0});
  return v;
}

INSTANTIATE_TEST_SUITE_P(FaultInjection, Garbage, ::testing::ValuesIn(garbage_cases()),
                         [](const ::testing::TestParamInfo<GarbageCase>& info) { return info.param.label; });

}  // namespace
