// Roundings kept under control, shared by the lattice toolbox, the shell
// search, the Coulomb sums and the embedding's fit: to whole numbers without
// a library call, a product split into its rounded value and the exact
// remainder, and a sum that carries its own rounding along.
#pragma once

#include <cmath>

namespace kestrin {

// x rounded to the nearest whole number, ties to even: std::nearbyint in
// the default rounding mode, without its library call (the nearest-image
// questions round three numbers for every pair of ions). Below 2^51 in
// magnitude, adding and taking away 1.5 * 2^52 leaves no fraction; larger
// numbers (and NaN) go to nearbyint. A negative x that rounds to zero gives
// +0 where nearbyint gives -0.
inline double nearest_whole(double x) {
  constexpr double exact_below = 2251799813685248.0;  // 2^51
  constexpr double shift = 6755399441055744.0;        // 1.5 * 2^52
  if (!(std::fabs(x) < exact_below)) return std::nearbyint(x);
  return (x + shift) - shift;
}

// x * y as hi + lo exactly (Dekker's product on Veltkamp's halves of 26 bits;
// no fused multiply-add is ever contracted here), barring overflow.
inline void two_product(double x, double y, double& hi, double& lo) {
  constexpr double splitter = 134217729.0;  // 2^27 + 1
  auto split = [](double z, double& h, double& l) {
    const double t = splitter * z;
    h = t - (t - z);
    l = z - h;
  };
  hi = x * y;
  double xh, xl, yh, yl;
  split(x, xh, xl);
  split(y, yh, yl);
  lo = ((xh * yh - hi) + xh * yl + xl * yh) + xl * yl;
}

// Compensated (Neumaier) summation: the rounding of each addition is kept
// and added back at the end, so that the sum of ten thousand terms is good
// to a few units of its last place, not of its terms' magnitude.
struct CompensatedSum {
  double s = 0.0, c = 0.0;
  void add(double x) {
    const double t = s + x;
    c += std::fabs(s) >= std::fabs(x) ? (s - t) + x : (x - t) + s;
    s = t;
  }
  double value() const { return s + c; }
};

}  // namespace kestrin
