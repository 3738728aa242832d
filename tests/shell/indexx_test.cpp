// Heap-sort ordering of the distance keys. Equal keys land where the exact
// sequence of sifts puts them, which decides the printed order of ligands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "shell/shell.h"
#include "shell_support.h"

namespace kestrin {
namespace {

constexpr int32_t untouched = -7;

// Runs indexx on 1-based copies of the keys; slot 0 of both arrays and one
// slot past the end of ind are guards.
std::vector<int32_t> order(const std::vector<double>& keys) {
  std::vector<double> rr(keys.size() + 1, std::numeric_limits<double>::quiet_NaN());
  for (size_t k = 0; k < keys.size(); ++k) rr[k + 1] = keys[k];
  std::vector<int32_t> ind(keys.size() + 2, untouched);
  indexx(static_cast<int32_t>(keys.size()), rr.data(), ind.data());
  EXPECT_EQ(ind.front(), untouched) << "slot 0 written";
  EXPECT_EQ(ind.back(), untouched) << "slot n+1 written";
  return {ind.begin() + 1, ind.end() - 1};
}

using Ints = std::vector<int32_t>;

TEST(Indexx, NothingToOrder) {
  const double rr[2] = {std::numeric_limits<double>::quiet_NaN(), 1.0};
  int32_t ind[3] = {untouched, untouched, untouched};
  indexx(0, rr, ind);
  EXPECT_EQ(ind[0], untouched);
  EXPECT_EQ(ind[1], untouched);
  EXPECT_EQ(ind[2], untouched);
}

TEST(Indexx, SingleKey) { EXPECT_EQ(order({3.5}), (Ints{1})); }

TEST(Indexx, DistinctKeys) {
  EXPECT_EQ(order({4, 3, 2, 1, 0}), (Ints{5, 4, 3, 2, 1}));
  EXPECT_EQ(order({0, 1, 2, 3, 4}), (Ints{1, 2, 3, 4, 5}));
  EXPECT_EQ(order({2.5, -1, 7, 0.25, 3}), (Ints{2, 4, 1, 5, 3}));
}

struct TieCase {
  std::vector<double> keys;
  Ints want;
};

class IndexxTies : public ::testing::TestWithParam<TieCase> {};

TEST_P(IndexxTies, EqualKeysLandWhereTheSiftsPutThem) {
  EXPECT_EQ(order(GetParam().keys), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    AllEqual, IndexxTies,
    ::testing::Values(TieCase{{1, 1}, {1, 2}}, TieCase{{1, 1, 1}, {1, 2, 3}}, TieCase{{1, 1, 1, 1}, {2, 4, 1, 3}},
                      TieCase{{1, 1, 1, 1, 1}, {4, 5, 2, 1, 3}}, TieCase{{1, 1, 1, 1, 1, 1}, {4, 5, 2, 1, 3, 6}},
                      TieCase{{1, 1, 1, 1, 1, 1, 1}, {4, 5, 2, 1, 6, 3, 7}},
                      TieCase{{1, 1, 1, 1, 1, 1, 1, 1}, {8, 5, 2, 4, 6, 1, 3, 7}}));

INSTANTIATE_TEST_SUITE_P(Mixed, IndexxTies,
                         ::testing::Values(TieCase{{3, 1, 2, 1, 3, 2}, {2, 4, 3, 6, 1, 5}},
                                           TieCase{{1, 1, 2, 2}, {1, 2, 4, 3}}, TieCase{{2, 2, 1}, {3, 1, 2}},
                                           // The two equal keys of the MgO example keep their order.
                                           TieCase{{3.9001499999925726, 3.9001499999925726}, {1, 2}}));

// Positive and negative zero compare equal, so they are ties as well.
TEST(Indexx, SignedZerosAreTies) { EXPECT_EQ(order({0.0, -0.0, 0.0, -0.0}), (Ints{2, 4, 1, 3})); }

TEST(Indexx, RandomKeysGiveASortedPermutation) {
  shell_test::Rng rng(99);
  for (int t = 0; t < 200; ++t) {
    const int n = 1 + rng.below(300);
    std::vector<double> keys(n);
    // Few distinct values, so that most keys are tied.
    const int distinct = 1 + rng.below(8);
    for (double& k : keys) k = 0.5 * rng.below(distinct);
    const Ints ind = order(keys);
    std::vector<bool> seen(n + 1, false);
    for (int p = 0; p < n; ++p) {
      ASSERT_GE(ind[p], 1);
      ASSERT_LE(ind[p], n);
      EXPECT_FALSE(seen[ind[p]]) << "entry " << ind[p] << " twice";
      seen[ind[p]] = true;
      if (p > 0) {
        EXPECT_LE(keys[ind[p - 1] - 1], keys[ind[p] - 1]) << "position " << p + 1;
      }
    }
  }
}

TEST(Indexx, KeysAreNotChanged) {
  std::vector<double> rr = {-1.0, 3, 1, 2, 1, 3, 2};
  const std::vector<double> before = rr;
  std::vector<int32_t> ind(rr.size());
  indexx(6, rr.data(), ind.data());
  for (size_t k = 0; k < rr.size(); ++k) EXPECT_EQ(shell_test::bits(rr[k]), shell_test::bits(before[k]));
}

TEST(Indexx, FullCapacity) {
  std::vector<double> rr(max_ligands + 1);
  for (int32_t m = 1; m <= max_ligands; ++m) rr[m] = static_cast<double>((m * 7919) % 1000);
  std::vector<int32_t> ind(max_ligands + 1, untouched);
  indexx(max_ligands, rr.data(), ind.data());
  EXPECT_EQ(ind[0], untouched);
  for (int32_t p = 2; p <= max_ligands; ++p) ASSERT_LE(rr[ind[p - 1]], rr[ind[p]]) << "position " << p;
}

}  // namespace
}  // namespace kestrin
