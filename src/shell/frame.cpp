// The triangular frame of a cell.
#include "shell/frame.h"

#include <cmath>

namespace kestrin::shell {

bool make_frame(const real vec[3][3], Frame& f, real& cond) {
  const real *a = vec[0], *b = vec[1], *c = vec[2];
  real lc = std::sqrt(dot(c, c));
  if (!(lc > 0) || !std::isfinite(lc)) return false;
  real* e3 = f.e[2];
  for (int j = 0; j < 3; ++j) e3[j] = c[j] / lc;
  real bp[3];
  real t = dot(b, e3);
  for (int j = 0; j < 3; ++j) bp[j] = b[j] - t * e3[j];
  real lb = std::sqrt(dot(bp, bp));
  if (!std::isfinite(lb)) return false;
  real* e2 = f.e[1];
  if (lb > 0) {
    for (int j = 0; j < 3; ++j) e2[j] = bp[j] / lb;
    // Once more against e3: the remainder bp of a b nearly along c carries
    // the rounding of b's whole length, so e2 would lean into e3 by that much
    // over lb, and every row's d2 would move by that lean times the offsets
    // (far past the rounding room when b is some 1e12 times lb and long).
    const real u = dot(e2, e3);
    for (int j = 0; j < 3; ++j) e2[j] -= u * e3[j];
    const real n2 = std::sqrt(dot(e2, e2));
    for (int j = 0; j < 3; ++j) e2[j] /= n2;
  } else {
    // b lies along c: any direction across c will do, and b2 = 0 leaves
    // every row open in the search.
    const int k = std::fabs(e3[0]) < std::fabs(e3[1]) ? (std::fabs(e3[0]) < std::fabs(e3[2]) ? 0 : 2)
                                                      : (std::fabs(e3[1]) < std::fabs(e3[2]) ? 1 : 2);
    real axis[3] = {0, 0, 0};
    axis[k] = 1;
    const real t2 = dot(axis, e3);
    for (int j = 0; j < 3; ++j) e2[j] = axis[j] - t2 * e3[j];
    const real n2 = std::sqrt(dot(e2, e2));
    for (int j = 0; j < 3; ++j) e2[j] /= n2;
  }
  real ap[3];
  t = dot(a, e3);
  for (int j = 0; j < 3; ++j) ap[j] = a[j] - t * e3[j];
  t = dot(ap, e2);
  for (int j = 0; j < 3; ++j) ap[j] -= t * e2[j];
  real la = std::sqrt(dot(ap, ap));
  if (!std::isfinite(la)) return false;
  // e1 completes the frame as e2 x e3, turned to the side of a: normal to b
  // and c to the last bit. The remainder ap of a nearly in their plane
  // carries the rounding of a's whole length, so ap / la would tilt e1 by
  // that much over la, and with it every offset's d1 (by far more than the
  // rounding room when a is some 1e12 times la). a1 = 0 (a in the plane of
  // b and c) leaves every slab open in the search.
  real* e1 = f.e[0];
  cross(e2, e3, e1);
  real a1 = 0;
  if (la > 0) {
    a1 = dot(a, e1);
    if (a1 < 0) {
      for (int j = 0; j < 3; ++j) e1[j] = -e1[j];
      a1 = -a1;
    }
  }
  f.a1 = a1;
  f.a2 = dot(a, e2);
  f.a3 = dot(a, e3);
  // b's own projection: with e2 set straight, lb keeps the rounding above.
  f.b2 = lb > 0 ? dot(b, e2) : 0;
  f.b3 = dot(b, e3);
  f.c3 = lc;
  // How far a and b lean into the planes below them: the factor by which
  // the terms of an offset can outgrow the offset itself.
  cond = std::max(std::sqrt(dot(a, a)) / f.a1, std::sqrt(dot(b, b)) / lb);  // infinite for a flat frame
  return true;
}

bool steps(real lo, real hi, int64_t& ilo, int64_t& ihi) {
  if (!(lo <= hi)) return false;  // also NaN
  lo = std::floor(lo) - 1;
  hi = std::ceil(hi) + 1;
  if (hi < lowest || lo > highest) return false;
  ilo = static_cast<int64_t>(std::max(lo, lowest));
  ihi = static_cast<int64_t>(std::min(hi, highest));
  return true;
}

}  // namespace kestrin::shell
