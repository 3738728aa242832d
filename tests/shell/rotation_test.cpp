// The first step of a rotation that lands in a window, which lets the search
// pass over rows that cannot come near the centre.
#include <gtest/gtest.h>

#include <cstdint>

#include "shell/rotation.h"
#include "shell/shell.h"
#include "shell/shell_support.h"

namespace kestrin {
namespace {

// The rotation's search in 64 bits, as the tests state their cases.
int64_t hit(int64_t a, int64_t b, int64_t m, int64_t lo, int64_t hi) {
  return static_cast<int64_t>(shell::first_wide(a, b, m, lo, hi));
}

__extension__ typedef unsigned __int128 wide;

bool lands(int64_t a, int64_t b, int64_t m, int64_t lo, int64_t hi, int64_t x) {
  const auto r = static_cast<int64_t>((static_cast<wide>(a) * static_cast<uint64_t>(x) + static_cast<uint64_t>(b)) %
                                      static_cast<uint64_t>(m));
  return lo <= r && r <= hi;
}

// Every small circle, every step and window, against trying each x in turn
// (a full turn of m steps repeats the start, so none within m means never).
TEST(FirstHit, SmallCirclesAgainstEveryStep) {
  for (int64_t m = 1; m <= 23; ++m) {
    for (int64_t a = 0; a < m; ++a) {
      for (int64_t b = 0; b < m; ++b) {
        for (int64_t lo = 0; lo < m; ++lo) {
          for (int64_t hi = lo; hi < m; ++hi) {
            int64_t want = -1;
            for (int64_t x = 0; x < m && want < 0; ++x) {
              if (lands(a, b, m, lo, hi, x)) want = x;
            }
            ASSERT_EQ(hit(a, b, m, lo, hi), want) << "a=" << a << " b=" << b << " m=" << m << " [" << lo << ", " << hi << "]";
          }
        }
      }
    }
  }
}

// Circles of 2^62 with narrow windows, as the search scales them: the answer
// lands, and no earlier step does where that can be checked step by step.
TEST(FirstHit, LargeCircles) {
  shell_test::Rng rng(0x0707);
  const int64_t m = int64_t{1} << 62;
  int checked = 0;
  for (int t = 0; t < 3000; ++t) {
    const auto a = static_cast<int64_t>(rng.unit() * 0x1p62) | 1;  // odd: every residue is reached
    const auto b = static_cast<int64_t>(rng.unit() * 0x1p62);
    const auto w = static_cast<int64_t>(std::exp(rng.uniform(0.0, std::log(0x1p50))));
    const int64_t lo = t % 2 ? 0 : static_cast<int64_t>(rng.unit() * 0x1p61), hi = lo + w;
    const int64_t x = hit(a, b, m, lo, hi);
    ASSERT_GE(x, 0) << "a=" << a << " b=" << b << " w=" << w;
    ASSERT_TRUE(lands(a, b, m, lo, hi, x)) << "a=" << a << " b=" << b << " w=" << w << " x=" << x;
    if (x <= 2000000) {
      ++checked;
      for (int64_t y = 0; y < x; ++y) ASSERT_FALSE(lands(a, b, m, lo, hi, y)) << "a=" << a << " b=" << b << " earlier " << y;
    }
  }
  EXPECT_GT(checked, 100);
  // A step that divides the circle never reaches a window between its points.
  EXPECT_EQ(hit(int64_t{1} << 60, 1, m, 2, (int64_t{1} << 60) - 1), -1);
}

}  // namespace
}  // namespace kestrin
