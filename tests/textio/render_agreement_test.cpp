// The fast rendering of real fields must agree with the reference rendering
// from the 23 significant digits on every value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "textio/field_render.h"
#include "textio/record_writer.h"

namespace kestrin {
namespace {

struct Field {
  int w, d;
};
// Every real field the tool prints.
constexpr Field fields[] = {{8, 2}, {9, 2}, {9, 3}, {10, 3}, {12, 6}, {20, 10}};

// Must return void because ASSERT_EQ leaves the function on failure. It leaves only this helper,
// so the caller's loop carries on and reports further mismatches too.
void expect_same(double x, Field f) {
  std::string fast, exact;
  render_real(fast, x, f.w, f.d);
  render_real_exact(exact, x, f.w, f.d);
  ASSERT_EQ(fast, exact) << "value " << std::hexfloat << x << " in f" << f.w << "." << f.d;
}

// The parameter is the sign_zero setting, so each test below runs once with it off and once with
// it on.
class RenderAgreement : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    reset_writer();
    set_sign_zero(GetParam());
  }
};

TEST_P(RenderAgreement, RandomBitPatterns) {
  std::mt19937_64 rng(12345);
  for (int n = 0; n < 300000; ++n) {
    uint64_t bits = rng();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    for (Field f : fields) expect_same(x, f);
  }
}

TEST_P(RenderAgreement, RandomMagnitudesAcrossTheFieldRange) {
  std::mt19937_64 rng(777);
  // Drawing the exponent evenly gives every decade from 1e-16 to 1e10 an equal share; drawing the
  // value itself would leave almost no small numbers.
  std::uniform_real_distribution<double> exponent(-16.0, 10.0);
  for (int n = 0; n < 300000; ++n) {
    double x = std::pow(10.0, exponent(rng));
    if (rng() & 1) x = -x;
    for (Field f : fields) expect_same(x, f);
  }
}

// Values a few units in the last place around the rounding ties at each
// field's last decimal, where the 23-digit rounding decides.
TEST_P(RenderAgreement, NextToTheTiesOfEveryField) {
  std::mt19937_64 rng(99);
  for (Field f : fields) {
    const double unit = std::pow(10.0, -f.d);
    for (int n = 0; n < 10000; ++n) {
      const int64_t digits = static_cast<int64_t>(rng() % 1000000000);
      // The random modulus, from 1 to 10^10, varies how many digits k has. Modulus 1 makes k zero,
      // and the tie is then half a unit of the last decimal.
      const int64_t k = digits % static_cast<int64_t>(std::pow(10.0, (rng() % 11)));
      // For k = 12 in f9.2 this is 12.5 * 0.01, about 0.125. The product may be rounded slightly
      // off the tie, which the steps to both sides make up for.
      double tie = (static_cast<double>(k) + 0.5) * unit;
      double lo = tie, hi = tie;
      for (int step = 0; step < 8; ++step) {
        expect_same(lo, f);
        expect_same(hi, f);
        expect_same(-lo, f);
        expect_same(-hi, f);
        // lo and hi both start at the tie and move apart, covering seven doubles on each side.
        lo = std::nextafter(lo, 0.0);
        hi = std::nextafter(hi, INFINITY);
      }
    }
  }
}

TEST_P(RenderAgreement, SpecialValuesAndLimits) {
  const double values[] = {0.0, -0.0, 5e-324, -5e-324, 2.2250738585072014e-308, 1e-300, 0.5, 0.05, 0.005,
                           0.0005, 0.00005, 9.9999999999999995e-11, 5e-11, 4.9999999999999997e-11,
                           999999.995, 99999.9995, 9999999999.0, 1e18, 1e22, 1.7976931348623157e308,
                           INFINITY, -INFINITY, NAN};
  for (double x : values) {
    for (Field f : fields) {
      expect_same(x, f);
      // Negating also flips the sign of zero, infinity and NaN, so both signs of those are
      // compared.
      expect_same(-x, f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SignZero, RenderAgreement, ::testing::Bool());

}  // namespace
}  // namespace kestrin
