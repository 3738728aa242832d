// The library reader of structure files: the same cell, ions and charges a
// run of kestrin takes, or where and why kestrin would stop; never a byte on
// the console or the error stream.
#include "structure/load.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "process.h"

namespace kestrin {
namespace {

using proc::TempDir;
using proc::write_file;

// Catches what the process writes on standard output and error meanwhile.
class Silence {
 public:
  Silence() {
    std::fflush(nullptr);
    file_ = std::tmpfile();
    saved_out_ = ::dup(1);
    saved_err_ = ::dup(2);
    ::dup2(::fileno(file_), 1);
    ::dup2(::fileno(file_), 2);
  }
  Silence(const Silence&) = delete;
  Silence& operator=(const Silence&) = delete;
  // Restores both streams and returns what reached them.
  std::string end() {
    std::fflush(nullptr);
    ::dup2(saved_out_, 1);
    ::dup2(saved_err_, 2);
    ::close(saved_out_);
    ::close(saved_err_);
    std::string s;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) s += static_cast<char>(c);
    std::fclose(file_);
    return s;
  }

 private:
  std::FILE* file_;
  int saved_out_;
  int saved_err_;
};

struct Loaded {
  bool ok;
  StructureFile s;
  struct {
    int loc = 0;
    std::string message;
  } err;  // what the LoadError said
  std::string printed;
};

std::vector<std::string> els(const Crystal& c) {
  std::vector<std::string> v;
  for (const Ion& ion : c.ions) v.push_back(ion.el);
  return v;
}

std::vector<double> charges(const Crystal& c) {
  std::vector<double> v;
  for (const Ion& ion : c.ions) v.push_back(ion.q);
  return v;
}

Loaded load(const std::string& path) {
  Loaded l;
  Silence quiet;
  try {
    l.s = load_structure(path);
    l.ok = true;
  } catch (const LoadError& e) {
    l.ok = false;
    l.err = {e.loc, e.what()};
  }
  l.printed = quiet.end();
  return l;
}

Loaded load_text(const std::string& text) {
  TempDir dir;
  write_file(dir / "s.coord", text);
  return load((dir / "s.coord").string());
}

TEST(LoadStructure, EveryDoubleAndTheChargeBlockComeBackExactly) {
  // %.17g text of doubles that are no short decimals: each must read back to
  // the same bits, as kestrin reads it.
  const double v[] = {1.0 / 3.0, -2.0 / 7.0, 1e-17, 12345.678901234567, -0.1, 0.30000000000000004,
                      7.9595296092, 5e-324, 4.0};
  char buf[1024];  // 15 numbers of at most 24 characters and the fixed text
  std::snprintf(buf, sizeof buf,
                "lead line\n$cell\n  %.17g %.17g %.17g\n  %.17g %.17g %.17g\n  %.17g %.17g %.17g\n$coor\n"
                "Ti %.17g %.17g %.17g\nO %.17g %.17g %.17g\n$end\n"
                "kestrin-import charges Hirshfeld\nheader\n     1  Ti                                0.84000\n"
                "     2  O                                -0.84000\n",
                v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[8], v[7], v[6], v[5], v[4], v[3]);
  const Loaded l = load_text(buf);
  ASSERT_TRUE(l.ok) << l.err.message;
  EXPECT_EQ(l.printed, "");
  EXPECT_FALSE(l.s.cluster);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(std::memcmp(&l.s.cell[i][j], &v[3 * i + j], sizeof(double)), 0) << i << j;
  }
  ASSERT_EQ(els(l.s), (std::vector<std::string>{"Ti", "O"}));
  const double ti[3] = {v[8], v[7], v[6]}, o[3] = {v[5], v[4], v[3]};
  EXPECT_EQ(std::memcmp(l.s.ions[0].xyz.data(), ti, sizeof ti), 0);
  EXPECT_EQ(std::memcmp(l.s.ions[1].xyz.data(), o, sizeof o), 0);
  EXPECT_TRUE(l.s.hirshfeld);
  EXPECT_EQ(charges(l.s), (std::vector<double>{0.84, -0.84}));
}

TEST(LoadStructure, FormalChargesWithTheNeutralisingGuess) {
  // Mg O O Zn: formal sum -2 over one ion without a formal charge, so Zn +2.
  const Loaded l = load_text("$coor\nMg 0 0 0\nO 1 0 0\nO 0 1 0\nZn 0 0 1\n$end\n");
  ASSERT_TRUE(l.ok) << l.err.message;
  EXPECT_EQ(l.printed, "");
  EXPECT_TRUE(l.s.cluster);
  EXPECT_FALSE(l.s.hirshfeld);
  EXPECT_EQ(charges(l.s), (std::vector<double>{2.0, -2.0, -2.0, 2.0}));
  EXPECT_EQ(l.s.cell[0][0], 100.0);
  EXPECT_EQ(l.s.cell[0][1], 0.0);
}

struct StopCase {
  std::string label;
  std::string text;
  int loc;
  std::string message;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.label; }

std::string ions(int n) {
  std::string s = "$cell\n  9 0 0\n  0 9 0\n  0 0 9\n$coor\n";
  for (int i = 0; i < n; ++i) s += "O 0 0 " + std::to_string(i * 0.01) + "\n";
  return s + "$end\n";
}

class LoadStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(LoadStops, WhereAndWhyWithoutAWord) {
  const StopCase& c = GetParam();
  const Loaded l = load_text(c.text);
  EXPECT_FALSE(l.ok);
  EXPECT_EQ(l.err.loc, c.loc);
  EXPECT_EQ(l.err.message, c.message);
  EXPECT_EQ(l.printed, "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadStops,
    ::testing::Values(StopCase{"two_vectors", "$cell\n  1 0 0\n  0 1 0\n", 253, "Error: no lattice cell found"},
                      StopCase{"no_coor_after_cell", "$cell\n  1 0 0\n  0 1 0\n  0 0 1\n", 256,
                               "Error: reading lattice cell"},
                      StopCase{"no_keyword", "just text\n", 253, "Error: no lattice cell found"},
                      StopCase{"word_in_vector", "$cell\n  1 x 0\n  0 1 0\n  0 0 1\n$coor\n$end\n", 55,
                               "Bad real number in item 2 of list input"},
                      StopCase{"section_to_end_of_file", "$coor\nO 0 0 0\n", 79, "End of file"},
                      StopCase{"over_500_ions", ions(501), 108, "more than 500 ions/unit-cell is not allowed"}),
    [](const auto& info) { return info.param.label; });

TEST(LoadStructure, MissingFileAndLongPath) {
  TempDir dir;
  const Loaded missing = load((dir / "none.coord").string());
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.err.loc, 36);
  std::string want = "File '";
  want.append((dir / "none.coord").string()).append("' does not exist");
  EXPECT_EQ(missing.err.message, want);
  EXPECT_EQ(missing.printed, "");
  const Loaded directory = load(dir.path().string());
  EXPECT_FALSE(directory.ok);
  EXPECT_EQ(directory.err.loc, 36);
  want = "'";
  want.append(dir.path().string()).append("' is a directory");
  EXPECT_EQ(directory.err.message, want);
  // A name longer than kestrin's 80 columns still loads.
  const std::string sub(90, 'd');
  std::filesystem::create_directory(dir / sub);
  write_file(dir / sub / "s.coord", "$coor\nNa 0 0 0\n$end\n");
  const Loaded l = load((dir / sub / "s.coord").string());
  ASSERT_TRUE(l.ok) << l.err.message;
  EXPECT_EQ(els(l.s), std::vector<std::string>{"Na"});
}

// Text is read where it lies: no temporary file, so a temporary directory
// that cannot be used (here a missing one with a long name) does not matter.
TEST(LoadStructure, TextNeedsNoTemporaryFile) {
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  TempDir dir;
  ::setenv("TMPDIR", (dir / std::string(100, 't')).c_str(), 1);
  StructureFile s;
  std::string err;
  bool ok = true;
  try {
    s = load_structure_text("$coor\nNa 0 0 0\nCl 1 0 0\n$end\n");
  } catch (const LoadError& e) {
    ok = false;
    err = e.what();
  }
  if (old) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  ASSERT_TRUE(ok) << err;
  ASSERT_EQ(s.ions.size(), 2u);
  EXPECT_EQ(s.ions[0].el, "Na");
  EXPECT_EQ(s.ions[1].el, "Cl");
  EXPECT_EQ(dir.names(), std::set<std::string>{});
}

}  // namespace
}  // namespace kestrin
