// Number types, limits and small vector helpers that every stage of the
// shell search shares.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace kestrin::shell {

// The frame, the bounds and the margins: 64 bits of mantissa keep them
// 11 bits finer than the doubles of the exact test they bound.
using real = long double;
// Exact products of 62-bit steps with 64-bit coefficients.
__extension__ typedef __int128 wide;

// Translations are 32-bit: every loop keeps to these steps.
inline constexpr int64_t min32 = std::numeric_limits<int32_t>::min();
inline constexpr int64_t max32 = std::numeric_limits<int32_t>::max();
inline constexpr real lowest = static_cast<real>(min32);
inline constexpr real highest = static_cast<real>(max32);

// Beyond this a squared component overflows a double and no distance is
// finite: the largest cutoff any bound needs to follow.
inline constexpr real finite_reach = 1.35e154;  // the double, widened
// Added to a radius so that a zero one still admits the point it is about.
inline constexpr real tiny = 1e-300;  // the double, widened
// One rounding of a real (2^-64) with room to spare: bounds built from a
// few dozen real operations move by less than this share of their terms.
inline constexpr real real_rounding = 0x1p-56L;
// A strategy that walks this many steps without settling a cell hands it
// on (or gives up): some 0.1 s, far more than the cells it was made for
// need, and well inside the search's budget.
inline constexpr int64_t give_up_steps = 4000000;

inline real dot(const real* u, const real* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

inline void cross(const real* u, const real* v, real* w) {
  w[0] = u[1] * v[2] - u[2] * v[1];
  w[1] = u[2] * v[0] - u[0] * v[2];
  w[2] = u[0] * v[1] - u[1] * v[0];
}

inline real length(real x, real y, real z) { return std::sqrt(x * x + y * y + z * z); }
inline real length(const real* v) { return length(v[0], v[1], v[2]); }

// Half-width of the chord that a sphere of radius r leaves at distance d;
// negative when the sphere does not reach that far.
inline real chord(real r, real d) {
  d = std::fabs(d);
  if (!(d <= r)) return -1;
  return std::sqrt((r - d) * (r + d));
}

// Floor and ceiling of n / d, d != 0.
inline wide floor_div(wide n, wide d) {
  wide q = n / d;
  if (n % d != 0 && ((n < 0) != (d < 0))) --q;
  return q;
}
inline wide ceil_div(wide n, wide d) { return -floor_div(-n, d); }

}  // namespace kestrin::shell
