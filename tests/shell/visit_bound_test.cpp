// The stated visit bounds at hand-worked points; tests/shell/visit_bound.h
// holds every table's searches to them.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "shell/box.h"
#include "shell/dependent.h"
#include "shell/reduced_search.h"
#include "shell_support.h"

namespace kestrin {
namespace {

TEST(VisitBound, BoxIsEveryCandidate) {
  const int64_t ones[3] = {1, 1, 1}, mixed[3] = {0, 2, 3};
  EXPECT_EQ(shell::box_visit_bound(2, ones), 54);    // 2 ions, 3 * 3 * 3
  EXPECT_EQ(shell::box_visit_bound(1, mixed), 35);   // 1 * 5 * 7
  const int64_t vast[3] = {int64_t{1} << 31, int64_t{1} << 31, int64_t{1} << 31};
  EXPECT_EQ(shell::box_visit_bound(3, vast), std::numeric_limits<int64_t>::max());  // 2^96 held
}

TEST(VisitBound, InfiniteCutoffNeedsAnIonAtAnInfiniteOffset) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  auto s = shell_test::new_structure();
  shell_test::add_ion(*s, "Na", 0, 0, 0);
  shell_test::add_ion(*s, "Cl", 1, 0, 0);
  EXPECT_EQ(shell::infinite_cutoff_visit_bound(*s, 10), -1);  // every offset finite
  shell_test::add_ion(*s, "O ", inf, 0, 0);
  EXPECT_EQ(shell::infinite_cutoff_visit_bound(*s, 10), 3 * 27);       // the box of ranges 1 is more
  EXPECT_EQ(shell::infinite_cutoff_visit_bound(*s, 50000), 3 * 50001);
}

TEST(VisitBound, DependentAndReducedAreTheirStepLimits) {
  EXPECT_EQ(shell::dependent_visit_bound(), 4000001);
  EXPECT_EQ(shell::Reduced::visit_bound(0), 4000001);
  EXPECT_EQ(shell::Reduced::visit_bound(50000), 4000001 + 101 * 50000);
}

}  // namespace
}  // namespace kestrin
