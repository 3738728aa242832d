// Plays every recorded run under tests/golden/ against the built binary:
// the arguments (one per line), the starting files, and the exact bytes of
// both streams, the exit status and ligands.dat (or that none is left).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "process.h"

namespace {

namespace fs = std::filesystem;
using kestrin::proc::read_file;

const fs::path kGoldenRoot = fs::path(KESTRIN_SOURCE_DIR) / "tests" / "golden";

std::vector<std::string> golden_names() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(kGoldenRoot, ec))
    if (e.is_directory()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> read_args(const fs::path& file) {
  std::vector<std::string> args;
  std::string text = read_file(file);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    args.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return args;
}

class GoldenRun : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenRun, MatchesRecordedRun) {
  const fs::path case_dir = kGoldenRoot / GetParam();
  const fs::path expected = case_dir / "expected";

  kestrin::proc::TempDir work;
  std::set<std::string> names_after = {};
  if (fs::exists(case_dir / "files")) {
    for (const auto& e : fs::directory_iterator(case_dir / "files")) {
      fs::copy(e.path(), work / e.path().filename().string(), fs::copy_options::recursive);
      names_after.insert(e.path().filename().string());
    }
  }

  const auto r = kestrin::proc::run(work.path(), read_args(case_dir / "args"));
  ASSERT_TRUE(r.clean_end()) << r.err;

  EXPECT_EQ(r.out, read_file(expected / "stdout"));
  EXPECT_EQ(r.err, read_file(expected / "stderr"));
  EXPECT_EQ(r.status, std::stoi(read_file(expected / "status")));

  const bool want_report = fs::exists(expected / "ligands.dat");
  if (want_report) {
    ASSERT_TRUE(fs::exists(work / "ligands.dat"));
    EXPECT_EQ(read_file(work / "ligands.dat"), read_file(expected / "ligands.dat"));
    names_after.insert("ligands.dat");
  }
  // Nothing else appears: no report where none is expected, no created
  // structure file.
  EXPECT_EQ(work.names(), names_after);
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenRun, ::testing::ValuesIn(golden_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(GoldenRuns, AreThere) { EXPECT_FALSE(golden_names().empty()); }

}  // namespace
