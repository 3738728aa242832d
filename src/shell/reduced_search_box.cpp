// Where the 32-bit box of translations cuts the sphere, a slab and a row,
// in the frame of the reduced vectors.
#include "shell/reduced_search.h"

#include <algorithm>
#include <cmath>

#include "shell/basis.h"

namespace kestrin::shell {

namespace {

// Tolerance of the tests against a band's edges and the sphere, as a share
// of the sizes tested: 2^-40 lets the piece only grow, whatever the
// rounding of the bands (some 2^-60 of their sizes).
constexpr real band_share = 0x1p-40L;
// The same for the disk of a slab, whose bands are taken in its plane.
constexpr real disk_share = 0x1p-50L;
// Bands whose normals are this near parallel (squared sine of the angle,
// or determinant of the unit normals) have their corners elsewhere.
constexpr real parallel_sine2 = 1e-24;
constexpr real parallel_det = 1e-12;

// The extreme points along the outer axis of the piece that a sphere of
// radius r about the origin and the bands cut out: each point offered is
// kept when it lies in the sphere and every band, with room for rounding.
struct Extent {
  const Band* band;
  int nb;
  real r, rr;
  bool any = false;
  real dmin = 0, dmax = 0;

  Extent(const Band* b, int n, real radius) : band(b), nb(n), r(radius), rr(radius * radius * (1 + band_share) + tiny) {}

  void consider(real x, real y, real z) {
    if (!(x * x + y * y + z * z <= rr)) return;
    for (int k = 0; k < nb; ++k) {
      const real v = band[k].n[0] * x + band[k].n[1] * y + band[k].n[2] * z;
      if (!(band[k].lo - band[k].tol <= v && v <= band[k].hi + band[k].tol)) return;
    }
    dmin = any ? std::min(dmin, x) : x;
    dmax = any ? std::max(dmax, x) : x;
    any = true;
  }

  // Where each band edge's disk reaches farthest along the outer axis.
  void edge_disks() {
    for (int k = 0; k < nb; ++k) {
      const real* n = band[k].n;
      for (const real e : {band[k].lo, band[k].hi}) {
        if (!(std::fabs(e) <= r)) continue;
        // The edge's disk about e n, radius rho: its extremes lie along the
        // outer axis's part within the plane (its centre stands for a disk
        // square to the axis).
        const real rho = std::sqrt((r - std::fabs(e)) * (r + std::fabs(e)));
        const real t[3] = {1 - n[0] * n[0], -n[0] * n[1], -n[0] * n[2]};
        const real tn = length(t);
        consider(e * n[0], e * n[1], e * n[2]);
        if (tn > 0) {
          for (const real sign : {real(-1), real(1)}) {
            const real w = sign * rho / tn;
            consider(e * n[0] + w * t[0], e * n[1] + w * t[1], e * n[2] + w * t[2]);
          }
        }
      }
    }
  }

  // The ends within the sphere of the line two band edges share.
  void edge_lines() {
    for (int k = 0; k < nb; ++k) {
      for (int j = 0; j < k; ++j) {
        const real *nj = band[j].n, *nk = band[k].n;
        real m[3];
        cross(nj, nk, m);
        const real mm = dot(m, m);
        if (!(mm > parallel_sine2)) continue;  // parallel: their corners lie elsewhere
        const real c = dot(nj, nk), ml = std::sqrt(mm);
        for (const real ej : {band[j].lo, band[j].hi}) {
          for (const real ek : {band[k].lo, band[k].hi}) {
            // The common line's point nearest the centre, and its ends
            // within the sphere.
            const real al = (ej - c * ek) / mm, be = (ek - c * ej) / mm;
            const real q[3] = {al * nj[0] + be * nk[0], al * nj[1] + be * nk[1], al * nj[2] + be * nk[2]};
            const real left = r * r - dot(q, q);
            if (!(left >= 0)) continue;
            const real h = std::sqrt(left) / ml;
            consider(q[0] - h * m[0], q[1] - h * m[1], q[2] - h * m[2]);
            consider(q[0] + h * m[0], q[1] + h * m[1], q[2] + h * m[2]);
          }
        }
      }
    }
  }

  // The corners where three bands meet.
  void corners() {
    if (nb != 3) return;
    real c12[3], c20[3], c01[3];
    cross(band[1].n, band[2].n, c12);
    cross(band[2].n, band[0].n, c20);
    cross(band[0].n, band[1].n, c01);
    const real det = dot(band[0].n, c12);
    if (!(std::fabs(det) > parallel_det)) return;
    for (const real e0 : {band[0].lo, band[0].hi}) {
      for (const real e1 : {band[1].lo, band[1].hi}) {
        for (const real e2 : {band[2].lo, band[2].hi}) {
          real d[3];
          for (int j = 0; j < 3; ++j) d[j] = (e0 * c12[j] + e1 * c20[j] + e2 * c01[j]) / det;
          consider(d[0], d[1], d[2]);
        }
      }
    }
  }
};

}  // namespace

void Reduced::box_range(const wide* v, wide& lo, wide& hi) {
  lo = hi = 0;
  for (int k = 0; k < 3; ++k) {
    lo += v[k] * (v[k] > 0 ? min32 : max32);
    hi += v[k] * (v[k] > 0 ? max32 : min32);
  }
}

bool Reduced::middle_range(wide y0, wide& lo, wide& hi) const {
  bool any = false;
  for (int f = 0; f < 3; ++f) {
    const wide d = vr_[0][f];
    if (d == 0) continue;
    const int g = (f + 1) % 3, h = (f + 2) % 3;
    for (const wide xg : {min32, max32}) {
      for (const wide xh : {min32, max32}) {
        const wide n = y0 - vr_[0][g] * xg - vr_[0][h] * xh;
        if (d > 0 ? (n < min32 * d || n > max32 * d) : (n < max32 * d || n > min32 * d)) continue;
        const wide q = floor_div(n, d), r = n - q * d;
        const wide whole = vr_[1][g] * xg + vr_[1][h] * xh + vr_[1][f] * q;
        const real part = static_cast<real>(vr_[1][f]) * (static_cast<real>(r) / static_cast<real>(d));
        const wide a = whole + static_cast<wide>(std::floor(part)) - 1;
        const wide b = whole + static_cast<wide>(std::ceil(part)) + 1;
        lo = any ? std::min(lo, a) : a;
        hi = any ? std::max(hi, b) : b;
        any = true;
      }
    }
  }
  return any;
}

bool Reduced::inner_range(wide y0, wide y1, wide& lo, wide& hi) const {
  wide x[3];
  for (int k = 0; k < 3; ++k) x[k] = uc_[0][k] * y0 + uc_[1][k] * y1;
  return box_steps(x, uc_[2], lo, hi);
}

Reduced::Foot Reduced::foot(const real p[3], real r0) const {
  const real q2 = p[1] + r0 * f_.a2, q3 = p[2] + r0 * f_.a3;
  Foot ft;
  ft.s0 = -q2 / f_.b2;
  ft.t0 = -(q3 + ft.s0 * f_.b3) / f_.c3;
  ft.es = (std::fabs(p[1]) + std::fabs(r0 * f_.a2)) / f_.b2;
  ft.et = (std::fabs(p[2]) + std::fabs(r0 * f_.a3) + std::fabs(ft.s0 * f_.b3)) / f_.c3;
  return ft;
}

real Reduced::coordinate(int k, wide y0, const Foot& ft, real& room) const {
  const real a = static_cast<real>(uc_[1][k]), b = static_cast<real>(uc_[2][k]);
  const real x = static_cast<real>(uc_[0][k] * y0);
  room = real_rounding * (std::fabs(x) + std::fabs(a) * ft.es + std::fabs(b) * ft.et) + 1;
  return x + a * ft.s0 + b * ft.t0;
}

void Reduced::gradient(int k, real g[3], real size[3]) const {
  const real u0 = static_cast<real>(uc_[0][k]), u1 = static_cast<real>(uc_[1][k]),
             u2 = static_cast<real>(uc_[2][k]);
  const real t0 = u0 / f_.a1, t1 = u1 * f_.a2 / (f_.a1 * f_.b2), t2 = u2 * f_.a3 / (f_.a1 * f_.c3),
             t3 = u2 * f_.b3 * f_.a2 / (f_.a1 * f_.b2 * f_.c3);
  g[0] = t0 - t1 - t2 + t3;
  size[0] = std::fabs(t0) + std::fabs(t1) + std::fabs(t2) + std::fabs(t3);
  const real v1 = u1 / f_.b2, v2 = u2 * f_.b3 / (f_.b2 * f_.c3);
  g[1] = v1 - v2;
  size[1] = std::fabs(v1) + std::fabs(v2);
  g[2] = u2 / f_.c3;
  size[2] = std::fabs(g[2]);
}

int Reduced::bands(int first, wide y0, const Foot& ft, real from, real r, Band band[3]) const {
  int nb = 0;
  for (int k = 0; k < 3; ++k) {
    real g[3], size[3], room;
    gradient(k, g, size);
    const real mid = coordinate(k, y0, ft, room) - g[0] * from;  // coordinate k at the centre
    for (int j = 0; j < first; ++j) g[j] = size[j] = 0;
    const real norm = length(g);
    room += real_rounding * (r + std::fabs(from)) * (size[0] + size[1] + size[2]);
    if (!std::isfinite(mid) || !std::isfinite(norm) || !std::isfinite(room)) continue;  // no bound to be had
    if (norm == 0) {
      if (lowest - room > mid || mid > highest + room) return -1;
      continue;
    }
    Band& bd = band[nb++];
    for (int j = 0; j < 3; ++j) bd.n[j] = g[j] / norm;
    bd.lo = (lowest - mid - room) / norm;
    bd.hi = (highest - mid + room) / norm;
    bd.tol = band_share * (std::fabs(bd.lo) + std::fabs(bd.hi) + r);
  }
  return nb;
}

bool Reduced::outer_box(const real p[3], real r, real& lo, real& hi) const {
  // The coordinates are taken at the foot of the slab nearest the centre,
  // among those of lo..hi within 62 bits.
  constexpr real most = static_cast<real>(max_step);
  const real near = std::clamp(std::nearbyint(-p[0] / f_.a1), std::ceil(std::max(lo, -most)),
                               std::floor(std::min(hi, most)));
  const int64_t yc = static_cast<int64_t>(near);
  const real from = p[0] + near * f_.a1;  // the foot's place on the outer axis
  Band band[3];
  const int nb = bands(0, yc, foot(p, near), from, r, band);
  if (nb < 0) return false;
  Extent x(band, nb, r);
  x.consider(-r, 0, 0);
  x.consider(r, 0, 0);
  x.edge_disks();
  x.edge_lines();
  x.corners();
  if (!x.any) return false;
  lo = std::max(lo, (x.dmin - p[0]) / f_.a1 - 1);
  hi = std::min(hi, (x.dmax - p[0]) / f_.a1 + 1);
  return lo <= hi;
}

bool Reduced::slab_range(wide y0, const Foot& ft, real w, real& lo, real& hi) const {
  Band band[3];
  const int nb = bands(1, y0, ft, 0, w, band);
  if (nb < 0) return false;
  const real ww = w * w * (1 + disk_share) + tiny;
  bool any = false;
  real umin = 0, umax = 0;
  auto consider = [&](real u, real v) {
    if (!(u * u + v * v <= ww)) return;
    for (int k = 0; k < nb; ++k) {
      const real d = band[k].n[1] * u + band[k].n[2] * v;
      if (!(band[k].lo - band[k].tol <= d && d <= band[k].hi + band[k].tol)) return;
    }
    umin = any ? std::min(umin, u) : u;
    umax = any ? std::max(umax, u) : u;
    any = true;
  };
  consider(-w, 0);
  consider(w, 0);
  for (int k = 0; k < nb; ++k) {
    const Band& bk = band[k];
    for (const real e : {bk.lo, bk.hi}) {
      if (!(std::fabs(e) <= w)) continue;
      const real h = std::sqrt((w - std::fabs(e)) * (w + std::fabs(e)));
      consider(e * bk.n[1] - h * bk.n[2], e * bk.n[2] + h * bk.n[1]);
      consider(e * bk.n[1] + h * bk.n[2], e * bk.n[2] - h * bk.n[1]);
    }
    for (int j = 0; j < k; ++j) {
      const Band& bj = band[j];
      const real det = bj.n[1] * bk.n[2] - bj.n[2] * bk.n[1];
      if (!(std::fabs(det) > parallel_det)) continue;  // parallel: their corners lie elsewhere
      for (const real ej : {bj.lo, bj.hi}) {
        for (const real ek : {bk.lo, bk.hi}) {
          consider((ej * bk.n[2] - ek * bj.n[2]) / det, (bj.n[1] * ek - bk.n[1] * ej) / det);
        }
      }
    }
  }
  if (!any) return false;
  const real slack = real_rounding * ft.es + disk_share * w / f_.b2 + 1;
  lo = ft.s0 + umin / f_.b2 - slack;
  hi = ft.s0 + umax / f_.b2 + slack;
  return true;
}

}  // namespace kestrin::shell
