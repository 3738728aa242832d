// The shell search on small hand-built cells: what is included, the keys, the
// order of the entries, the capacity limit and the 32-bit translation limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cctype>
#include <chrono>
#include <cstring>
#include <limits>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "shell/shell.h"
#include "shell_support.h"

namespace kestrin {
namespace {

using shell_test::add_ion;
using shell_test::bits;
using shell_test::fmt;
using shell_test::new_ligands;
using shell_test::new_structure;
using shell_test::set_cell;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr int32_t i32_max = std::numeric_limits<int32_t>::max();

constexpr double threshold = 9.999999747378752e-05;
constexpr double inc_o = 0.00014999999257270247;
constexpr double inc_f = 5.999999848427251e-05;

void cubic_cell(Structure& s, double edge) { set_cell(s.cell, {edge, 0, 0}, {0, edge, 0}, {0, 0, edge}); }

// Runs the bounded search with the geometry of the cell.
bool search(const Structure& s, double rcut, Ligands& lig) {
  return shell_search(s, rcut, lattice_geometry(s.cell, rcut), lig).end == SearchEnd::complete;
}

// The bounded search and the plain box of the printed ranges must agree when
// all ions lie within one cell of ion 1.
void expect_same_as_box(const Structure& s, double rcut) {
  const Geometry g = lattice_geometry(s.cell, rcut);
  auto a = new_ligands();
  auto b = new_ligands();
  const bool ok_a = shell_search(s, rcut, g, *a).end == SearchEnd::complete;
  const int64_t bound[3] = {g.n[0], g.n[1], g.n[2]};
  const bool ok_b = shell_search_box(s, rcut, bound, *b);
  EXPECT_EQ(shell_test::first_difference(s, ok_a, *a, "bounded", ok_b, *b, "box"), "")
      << shell_test::describe_input(s, rcut);
}

void expect_entry(const Ligands& lig, int32_t m, double dx, double dy, double dz, double q, double key,
                  int32_t ion) {
  SCOPED_TRACE("entry " + std::to_string(m));
  EXPECT_EQ(bits(lig.rq[m][0]), bits(dx)) << fmt(lig.rq[m][0]) << " vs " << fmt(dx);
  EXPECT_EQ(bits(lig.rq[m][1]), bits(dy)) << fmt(lig.rq[m][1]) << " vs " << fmt(dy);
  EXPECT_EQ(bits(lig.rq[m][2]), bits(dz)) << fmt(lig.rq[m][2]) << " vs " << fmt(dz);
  EXPECT_EQ(bits(lig.rq[m][3]), bits(q));
  EXPECT_EQ(bits(lig.rr[m]), bits(key)) << fmt(lig.rr[m]) << " vs " << fmt(key);
  EXPECT_EQ(lig.jnd[m], ion);
}

TEST(TieIncrement, ByFirstLetter) {
  struct {
    const char* el;
    double inc;
  } const table[] = {
      {"A ", 9.999999747378752e-06},  {"F ", inc_f}, {"O ", inc_o}, {"Z ", 0.00026000000070780516},
      {"Zn", 0.00026000000070780516}, {"O2", inc_o}, {"Fe", inc_f}, {"Al", 9.999999747378752e-06},
      // Only the 26 capital letters count; their neighbours in ASCII do not.
      {"a ", 0.0}, {"o ", 0.0}, {"z ", 0.0}, {"1 ", 0.0}, {"  ", 0.0}, {" O", 0.0}, {"@A", 0.0}, {"[ ", 0.0},
      {"\xC3\x84", 0.0}, {"\x80O", 0.0}, {"\0O", 0.0},
  };
  for (const auto& row : table) {
    EXPECT_EQ(bits(tie_increment(row.el)), bits(row.inc)) << "'" << std::string(row.el, 2) << "' gives "
                                                         << fmt(tie_increment(row.el));
  }
}

// The increment of every letter, A to Z: k times the single-precision 1e-5,
// rounded to single precision, widened. Worked out apart from this code (the
// exact product of k and the single 1e-5 rounded to single precision by
// packing it into 32 bits); a double product would differ for O and others.
TEST(TieIncrement, EveryLetter) {
  const double want[26] = {
      9.999999747378752e-06,  1.9999999494757503e-05, 2.9999999242136255e-05, 3.9999998989515007e-05,
      4.999999873689376e-05,  5.999999848427251e-05,  6.999999459367245e-05,  7.999999797903001e-05,
      9.000000136438757e-05,  9.999999747378752e-05,  0.00010999999358318746, 0.00011999999696854502,
      0.00013000000035390258, 0.0001399999891873449,  0.00014999999257270247, 0.00015999999595806003,
      0.00016999999934341758, 0.00018000000272877514, 0.00018999999156221747, 0.00019999999494757503,
      0.0002099999983329326,  0.00021999998716637492, 0.00022999999055173248, 0.00023999999393709004,
      0.00024999998277053237, 0.00026000000070780516};
  for (int k = 0; k < 26; ++k) {
    const char el[2] = {static_cast<char>('A' + k), 'x'};
    EXPECT_EQ(bits(tie_increment(el)), bits(want[k])) << el[0];
  }
}

TEST(ShellSearch, LowerThreshold) { EXPECT_EQ(bits(lower_threshold()), bits(threshold)); }

TEST(ShellSearch, WorkedExampleMgO) {
  auto s = new_structure();
  cubic_cell(*s, 7.8);
  add_ion(*s, "Mg", 0, 0, 0, 2.0);
  add_ion(*s, "O ", 3.9, 0, 0, -2.0);
  const Geometry g = lattice_geometry(s->cell, 4.0);
  ASSERT_EQ(g.n[0], 2);
  auto lig = new_ligands();
  ASSERT_TRUE(shell_search(*s, 4.0, g, *lig).end == SearchEnd::complete);
  ASSERT_EQ(lig->nlig, 2);
  expect_entry(*lig, 1, -3.9, 0, 0, -2.0, 3.9001499999925726, 2);
  expect_entry(*lig, 2, 3.9, 0, 0, -2.0, 3.9001499999925726, 2);
  indexx(lig->nlig, lig->rr, lig->ind);
  EXPECT_EQ(lig->ind[1], 1);
  EXPECT_EQ(lig->ind[2], 2);
  expect_same_as_box(*s, 4.0);
}

// Ion 1 at the origin of a large cube and ion 2 on the x axis: the offset and
// the distance are then exactly the coordinate.
struct Boundary {
  const char* what;
  const char* el;
  double x;
  double rcut;
  bool included;
};

class InclusionBoundary : public ::testing::TestWithParam<Boundary> {};

TEST_P(InclusionBoundary, DistanceWithoutIncrement) {
  const Boundary c = GetParam();
  auto s = new_structure();
  cubic_cell(*s, 100.0);
  add_ion(*s, "Mg", 0, 0, 0, 2.0);
  add_ion(*s, c.el, c.x, 0, 0, -1.0);
  auto lig = new_ligands();
  ASSERT_TRUE(search(*s, c.rcut, *lig));
  if (c.included) {
    ASSERT_EQ(lig->nlig, 1);
    expect_entry(*lig, 1, c.x, 0, 0, -1.0, c.x + tie_increment(s->el[2]), 2);
  } else {
    EXPECT_EQ(lig->nlig, 0);
  }
  expect_same_as_box(*s, c.rcut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InclusionBoundary,
    ::testing::Values(Boundary{"exactly at the cutoff", "O ", 1.0, 1.0, true},
                      Boundary{"one ulp beyond the cutoff", "o ", 1.0000000000000002, 1.0, false},
                      // The key exceeds the cutoff, the distance does not.
                      Boundary{"key beyond the cutoff", "Z ", 0.9999, 1.0, true},
                      Boundary{"exactly at the threshold", "O ", threshold, 1.0, false},
                      Boundary{"one ulp above the threshold", "O ", std::nextafter(threshold, 1.0), 1.0, true},
                      Boundary{"at 1.0e-4", "O ", 1.0e-4, 1.0, true},
                      Boundary{"on top of the centre", "O ", 0.0, 1.0, false},
                      Boundary{"negative cutoff", "O ", 0.5, -1.0, false},
                      Boundary{"zero cutoff", "O ", 0.5, 0.0, false},
                      Boundary{"cutoff below the threshold", "O ", 5e-5, 5e-5, false},
                      Boundary{"NaN cutoff", "O ", 0.5, nan, false}),
    [](const ::testing::TestParamInfo<Boundary>& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(ShellSearch, ExactDistanceOffAxis) {
  auto s = new_structure();
  cubic_cell(*s, 100.0);
  add_ion(*s, "Na", 0, 0, 0, 1.0);
  add_ion(*s, "Cl", 3, 4, 0, -1.0);
  add_ion(*s, "Cl", 0, -4, 3, -1.0);
  auto lig = new_ligands();
  ASSERT_TRUE(search(*s, 5.0, *lig));
  ASSERT_EQ(lig->nlig, 2);
  const double inc_c = tie_increment("Cl");
  expect_entry(*lig, 1, 3, 4, 0, -1.0, 5.0 + inc_c, 2);
  expect_entry(*lig, 2, 0, -4, 3, -1.0, 5.0 + inc_c, 3);
}

TEST(ShellSearch, FluorineBeforeOxygenAtOneDistance) {
  auto s = new_structure();
  cubic_cell(*s, 100.0);
  add_ion(*s, "Ti", 0, 0, 0, 4.0);
  add_ion(*s, "O ", 3, 0, 0, -2.0);
  add_ion(*s, "F ", 0, 0, 3, -1.0);
  auto lig = new_ligands();
  ASSERT_TRUE(search(*s, 4.0, *lig));
  ASSERT_EQ(lig->nlig, 2);
  expect_entry(*lig, 1, 3, 0, 0, -2.0, 3.0 + inc_o, 2);
  expect_entry(*lig, 2, 0, 0, 3, -1.0, 3.0 + inc_f, 3);
  indexx(lig->nlig, lig->rr, lig->ind);
  EXPECT_EQ(lig->ind[1], 2);
  EXPECT_EQ(lig->ind[2], 1);
}

TEST(ShellSearch, NothingFound) {
  auto s = new_structure();
  cubic_cell(*s, 7.8);
  auto lig = new_ligands();
  lig->nlig = 123;
  EXPECT_TRUE(search(*s, 4.0, *lig)) << "no ions";
  EXPECT_EQ(lig->nlig, 0);

  add_ion(*s, "Mg", 0, 0, 0, 2.0);
  add_ion(*s, "O ", 3.9, 0, 0, -2.0);
  for (double rcut : {3.8, 0.0, -4.0, nan, -inf}) {
    lig->nlig = 123;
    EXPECT_TRUE(search(*s, rcut, *lig)) << "rcut " << rcut;
    EXPECT_EQ(lig->nlig, 0) << "rcut " << rcut;
    expect_same_as_box(*s, rcut);
  }
}

TEST(ShellSearch, CentreImagesUnderOtherTranslations) {
  auto s = new_structure();
  cubic_cell(*s, 3.0);
  add_ion(*s, "K ", 0.5, 0.5, 0.5, 1.0);
  auto lig = new_ligands();
  ASSERT_TRUE(search(*s, 3.0, *lig));
  ASSERT_EQ(lig->nlig, 6);
  const double k = 3.0 + tie_increment("K ");
  expect_entry(*lig, 1, -3, 0, 0, 1.0, k, 1);
  expect_entry(*lig, 2, 0, -3, 0, 1.0, k, 1);
  expect_entry(*lig, 3, 0, 0, -3, 1.0, k, 1);
  expect_entry(*lig, 4, 0, 0, 3, 1.0, k, 1);
  expect_entry(*lig, 5, 0, 3, 0, 1.0, k, 1);
  expect_entry(*lig, 6, 3, 0, 0, 1.0, k, 1);
}

// Non-finite coordinates make NaN or infinite distances: never a ligand, and
// never a reason to hang or to search elsewhere.
TEST(ShellSearch, NonFiniteCoordinatesNeverIncluded) {
  auto s = new_structure();
  cubic_cell(*s, 5.0);
  add_ion(*s, "Mg", 0, 0, 0, 2.0);
  add_ion(*s, "O ", nan, 0, 0, -2.0);
  add_ion(*s, "O ", 0, inf, 0, -2.0);
  add_ion(*s, "O ", 0, 0, -inf, -2.0);
  add_ion(*s, "F ", 2.5, 0, 0, -1.0);
  auto lig = new_ligands();
  ASSERT_TRUE(search(*s, 6.0, *lig));
  for (int32_t m = 1; m <= lig->nlig; ++m) {
    EXPECT_TRUE(lig->jnd[m] == 1 || lig->jnd[m] == 5) << "entry " << m << " from ion " << lig->jnd[m];
  }
  EXPECT_GT(lig->nlig, 0);
  expect_same_as_box(*s, 6.0);
  // An infinite cutoff is left out: an infinite distance passes r <= rcut.
  for (double rcut : {1e6, 1e300}) {
    ASSERT_FALSE(search(*s, rcut, *lig)) << "rcut " << rcut;
    for (int32_t m = 1; m <= lig->nlig; ++m)
      ASSERT_TRUE(lig->jnd[m] == 1 || lig->jnd[m] == 5) << "entry " << m << " from ion " << lig->jnd[m];
  }

  // A centre ion that is not finite leaves nothing at any finite cutoff.
  for (double bad : {nan, inf, -inf}) {
    auto t = new_structure();
    cubic_cell(*t, 5.0);
    add_ion(*t, "Mg", bad, 0, 0, 2.0);
    add_ion(*t, "O ", 2.5, 0, 0, -2.0);
    for (double rcut : {6.0, 1e9, 1e300}) {
      EXPECT_TRUE(search(*t, rcut, *lig)) << "centre x " << bad << " rcut " << rcut;
      EXPECT_EQ(lig->nlig, 0);
    }
  }
}

// A cell with a non-finite component or no volume has non-finite lengths; the
// box of the printed ranges is searched then.
TEST(ShellSearch, NonFiniteLengthsSearchThePrintedBox) {
  const shell_test::Vec cells[][3] = {
      {{4, 0, 0}, {0, 4, 0}, {0, 0, 0}},
      {{4, 0, 0}, {0, 4, 0}, {8, 0, 0}},
      {{4, 0, 0}, {1, 4, 0}, {5, 4, 0}},
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {{inf, 0, 0}, {0, 4, 0}, {0, 0, 4}},
      {{4, 0, 0}, {0, nan, 0}, {0, 0, 4}},
  };
  for (const auto& v : cells) {
    auto s = new_structure();
    set_cell(s->cell, v[0], v[1], v[2]);
    add_ion(*s, "Na", 0.25, 0.5, 0.75, 1.0);
    add_ion(*s, "Cl", 2.25, 2.5, 2.75, -1.0);
    add_ion(*s, "Cl", 0.25, 0.5, 0.75, -1.0);
    for (double rcut : {3.0, 5.0, 9.0, 1e6}) expect_same_as_box(*s, rcut);
  }
  // With c = 0 every translation along c repeats the same offsets: the three
  // copies of each image are all there, in enumeration order.
  auto s = new_structure();
  set_cell(s->cell, {4, 0, 0}, {0, 4, 0}, {0, 0, 0});
  add_ion(*s, "Na", 0, 0, 0, 1.0);
  add_ion(*s, "Cl", 2, 0, 0, -1.0);
  auto lig = new_ligands();
  ASSERT_TRUE(search(*s, 2.0, *lig));
  ASSERT_EQ(lig->nlig, 6);
  const double key = 2.0 + tie_increment("Cl");
  for (int32_t m = 1; m <= 3; ++m) expect_entry(*lig, m, -2, 0, 0, -1.0, key, 2);
  for (int32_t m = 4; m <= 6; ++m) expect_entry(*lig, m, 2, 0, 0, -1.0, key, 2);
}

// A chain along a = (1, 0, 0) with the other vectors far away: ion 1 alone
// has exactly 2 * 25000 images within 25000 Bohr.
class LigandCapacity : public ::testing::Test {
 protected:
  void SetUp() override {
    s = new_structure();
    set_cell(s->cell, {1, 0, 0}, {0, 1e6, 0}, {0, 0, 1e6});
    add_ion(*s, "Na", 0, 0, 0, 1.0);
    lig = new_ligands();
  }
  std::unique_ptr<Structure> s;
  std::unique_ptr<Ligands> lig;
};

TEST_F(LigandCapacity, ExactlyFiftyThousandCompletes) {
  ASSERT_TRUE(search(*s, 25000.0, *lig));
  ASSERT_EQ(lig->nlig, max_ligands);
  const double inc_n = tie_increment("Na");
  expect_entry(*lig, 1, -25000, 0, 0, 1.0, 25000 + inc_n, 1);
  expect_entry(*lig, 25000, -1, 0, 0, 1.0, 1 + inc_n, 1);
  expect_entry(*lig, 25001, 1, 0, 0, 1.0, 1 + inc_n, 1);
  expect_entry(*lig, 50000, 25000, 0, 0, 1.0, 25000 + inc_n, 1);
  expect_same_as_box(*s, 25000.0);

  // A second ion just beyond the cutoff changes nothing.
  add_ion(*s, "Cl", 0, 0, std::nextafter(25000.0, inf), -1.0);
  ASSERT_TRUE(search(*s, 25000.0, *lig));
  EXPECT_EQ(lig->nlig, max_ligands);
  expect_same_as_box(*s, 25000.0);
}

TEST_F(LigandCapacity, FiftyThousandAndFirstOverflows) {
  // Its one image at exactly the cutoff is the 25001st entry, which pushes
  // the last image of ion 1 (translation 25000) out.
  add_ion(*s, "Cl", 0, 0, 25000.0, -1.0);
  ASSERT_FALSE(search(*s, 25000.0, *lig));
  expect_same_as_box(*s, 25000.0);
}

// Translations run over the whole signed 32-bit range and no further. Ion 2
// sits 2^31 - 1 cells to the left, so its images near the centre need
// i1 = INT32_MAX - 2 .. INT32_MAX (and INT32_MAX + 1, which does not exist);
// ion 3 sits 2^31 cells to the right and needs i1 = INT32_MIN .. INT32_MIN + 2
// (and INT32_MIN - 1). Counters that overflow or ranges taken from the printed
// box lose them.
TEST(ShellSearch, TranslationsAtThe32BitLimits) {
  auto s = new_structure();
  set_cell(s->cell, {1, 0, 0}, {0, 1000, 0}, {0, 0, 1000});
  add_ion(*s, "Na", 0, 0, 0, 1.0);
  add_ion(*s, "Cl", 0.25 - 2147483647.0, 0, 0, -1.0);
  add_ion(*s, "Br", 2147483648.0 - 0.25, 0, 0, -1.0);
  auto lig = new_ligands();
  ASSERT_TRUE(search(*s, 2.0, *lig));
  ASSERT_EQ(lig->nlig, 10) << shell_test::describe_entry(*s, *lig, 1);
  const double na = tie_increment("Na"), cl = tie_increment("Cl"), br = tie_increment("Br");
  expect_entry(*lig, 1, -0.25, 0, 0, -1.0, 0.25 + br, 3);  // i1 = INT32_MIN
  expect_entry(*lig, 2, 0.75, 0, 0, -1.0, 0.75 + br, 3);
  expect_entry(*lig, 3, 1.75, 0, 0, -1.0, 1.75 + br, 3);
  expect_entry(*lig, 4, -2, 0, 0, 1.0, 2 + na, 1);
  expect_entry(*lig, 5, -1, 0, 0, 1.0, 1 + na, 1);
  expect_entry(*lig, 6, 1, 0, 0, 1.0, 1 + na, 1);
  expect_entry(*lig, 7, 2, 0, 0, 1.0, 2 + na, 1);
  expect_entry(*lig, 8, -1.75, 0, 0, -1.0, 1.75 + cl, 2);
  expect_entry(*lig, 9, -0.75, 0, 0, -1.0, 0.75 + cl, 2);
  expect_entry(*lig, 10, 0.25, 0, 0, -1.0, 0.25 + cl, 2);  // i1 = INT32_MAX
}

// A cutoff so large that the printed ranges wrap (here to 1) or are lost
// (infinity gives 1) must not search the small box: every translation in 32
// bits qualifies, so the table fills from (INT32_MIN, INT32_MIN, INT32_MIN)
// and overflows.
TEST(ShellSearch, HugeCutoffOverflows) {
  auto s = new_structure();
  cubic_cell(*s, 1.0);
  add_ion(*s, "Na", 0, 0, 0, 1.0);
  auto lig = new_ligands();
  for (double rcut : {4294967296.0, 1e300, inf}) {
    SCOPED_TRACE("rcut " + fmt(rcut));
    const Geometry g = lattice_geometry(s->cell, rcut);
    EXPECT_EQ(g.n[0], 1);
    EXPECT_EQ(shell_search(*s, rcut, g, *lig).end, SearchEnd::overflow);
  }
}

// Rock salt with a cutoff of 1e6 Bohr: about 10^12 candidates in the printed
// box. The slab i1 = -125000 alone holds more than 50000 images.
TEST(ShellSearch, RockSaltMillionBohrOverflows) {
  auto s = new_structure();
  cubic_cell(*s, 8.0);
  add_ion(*s, "Na", 0, 0, 0, 1.0);
  add_ion(*s, "Na", 0, 4, 4, 1.0);
  add_ion(*s, "Na", 4, 0, 4, 1.0);
  add_ion(*s, "Na", 4, 4, 0, 1.0);
  add_ion(*s, "Cl", 4, 0, 0, -1.0);
  add_ion(*s, "Cl", 0, 4, 0, -1.0);
  add_ion(*s, "Cl", 0, 0, 4, -1.0);
  add_ion(*s, "Cl", 4, 4, 4, -1.0);
  auto got = new_ligands();
  auto want = new_ligands();
  ASSERT_FALSE(search(*s, 1e6, *got));
  const int64_t lo[3] = {-125000, -400, -400};
  const int64_t hi[3] = {-125000, 400, 400};
  EXPECT_FALSE(shell_test::enumerate_range(*s, 1e6, lo, hi, *want));
}

// Runs the search in a child process, so that a search that does not end
// fails this test instead of stalling the whole suite. The limit is a hang
// guard, far above any sensible run time.
enum class Outcome { empty_table, other_result, did_not_end };

Outcome search_in_child(const Structure& s, double rcut, int limit_seconds) {
  const pid_t pid = fork();
  if (pid == 0) {
    auto lig = new_ligands();
    const bool ok = search(s, rcut, *lig);
    _exit(ok && lig->nlig == 0 ? 0 : 1);
  }
  if (pid < 0) return Outcome::other_result;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::empty_table : Outcome::other_result;
    }
    if (std::chrono::steady_clock::now() - start >= std::chrono::seconds(limit_seconds)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return Outcome::did_not_end;
    }
    usleep(10000);
  }
}

// Lattice vectors so short that 2^31 of them stay within the 1e-4 threshold:
// no translation in 32 bits moves an image out of the threshold sphere, so
// there is no ligand at all, whatever the cutoff. The lengths are finite, so
// this is the bounded search; it must see that, not visit 2^32 or 2^96
// candidates one by one.
TEST(ShellSearch, VectorsShorterThanTheThresholdCanReach) {
  struct {
    shell_test::Vec a, b, c;
    double x;
    double rcut;
  } const table[] = {
      {{1e-14, 0, 0}, {0, 1e-14, 0}, {0, 0, 1e-14}, 0.0, 1.0},
      {{1e-14, 0, 0}, {0, 1e-14, 0}, {0, 0, 1e-14}, 0.5, 1e300},
      {{1e-14, 0, 0}, {0, 1e-14, 0}, {0, 0, 1e-14}, 0.0, inf},
      {{1e-14, 0.5e-14, 0}, {0, 1e-14, 0}, {0, 0.5e-14, 1e-14}, 0.0, 5.0},
      {{1e-15, 0, 0}, {0, 10, 0}, {0, 0, 10}, 0.0, 1.0},
      {{0, 3e-14, 0}, {10, 0, 0}, {0, 0, 10}, 0.25, 9.0},
  };
  for (const auto& row : table) {
    auto s = new_structure();
    set_cell(s->cell, row.a, row.b, row.c);
    add_ion(*s, "Na", row.x, row.x, row.x, 1.0);
    const Outcome got = search_in_child(*s, row.rcut, 20);
    EXPECT_TRUE(got == Outcome::empty_table)
        << (got == Outcome::did_not_end ? "no result after 20 s" : "wrong result (expected no ligand)") << "\n"
        << shell_test::describe_input(*s, row.rcut);
  }
}

}  // namespace
}  // namespace kestrin
