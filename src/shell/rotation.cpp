// Euclid's algorithm on a rotation: the first step that lands in a window.
#include "shell/rotation.h"

#include "shell/shell.h"

namespace kestrin {

namespace shell {

// Least x >= 1 with (a x) mod m in [lo, hi], 1 <= lo <= hi < m; -1 if none.
wide first_multiple(wide a, wide m, wide lo, wide hi) {
  if (a == 0) return -1;
  // Turning the circle over keeps a <= m / 2, so m halves at each level.
  if (2 * a > m) return first_multiple(m - a, m, m - hi, m - lo);
  const wide x = (lo + a - 1) / a;
  if (a * x <= hi) return x;
  // Otherwise a x lands in [lo + m y, hi + m y] for the least y >= 1 that
  // leaves room for a multiple of a: (-(lo + m y)) mod a <= hi - lo.
  const wide step = (a - m % a) % a;
  const wide start = ((a - lo % a) % a + step) % a;
  const wide y = first_wide(step, start, a, 0, hi - lo);
  if (y < 0) return -1;
  return (lo + m * (y + 1) + a - 1) / a;
}

wide first_wide(wide a, wide b, wide m, wide lo, wide hi) {
  if (lo <= b && b <= hi) return 0;
  // b lies outside [lo, hi], so the shifted target does not wrap past 0.
  return first_multiple(a, m, ((lo - b) % m + m) % m, ((hi - b) % m + m) % m);
}

}  // namespace shell

}  // namespace kestrin
