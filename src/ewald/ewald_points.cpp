#include "ewald/ewald_points.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cli/error.h"
#include "ewald/tails.h"
#include "lattice/images.h"

namespace kestrin {

namespace {

// A point nearer than this share of the cell's edge to an ion's image sits
// on it: it is that ion's own site, or a point the sum cannot take.
constexpr double on_site_share = 1e-9;
// The Gaussian's width over the balance of n^(1/6) alone (see below).
constexpr double balance = 1.6;

using namespace ewald;

// One reciprocal vector with its weight and the cell's structure factor.
struct Wave {
  Vec3 g;
  double w, c, s;
};

}  // namespace

PointPotentials ewald_at_points(const std::array<Vec3, 3>& lattice, std::span<const Vec3> pos,
                                std::span<const double> q, std::span<const EwaldPoint> points, double tolerance) {
  PointPotentials res;
  const std::size_t n = pos.size();
  // The reduced basis: the sums' boxes as small as the crystal allows,
  // whatever basis the file used.
  const Cell a = minkowski_reduce(lattice);
  const double vol = std::fabs(dot(a[0], cross(a[1], a[2])));
  if (!(vol > flat_share * norm(a[0]) * norm(a[1]) * norm(a[2]))) {
    throw cli::Error({}, "the cell has no volume (its lattice vectors are coplanar)");
  }
  const Cell b = reciprocal(a);

  double qabs = 0.0, qtot = 0.0;
  for (double x : q) {
    qabs += std::fabs(x);
    qtot += x;
  }
  res.potential.assign(points.size(), 0.0);
  if (qabs == 0.0) return res;

  // The real-space work per point grows with the ions, the reciprocal one
  // does not (its structure factors are shared): a narrower Gaussian than
  // the one-point sum's moves work to where it is shared. The two costs go
  // as alpha^-3 n and alpha^3; the factor balances them as measured on a
  // 500-ion cell at 1500 points.
  const double alpha = balance * std::sqrt(pi) * std::pow(static_cast<double>(n), 1.0 / 6.0) / std::cbrt(vol);
  res.alpha = alpha;
  const double target = 0.5 * tolerance;

  // The tails' bounds of the one-point sum (tails.h).
  const double cover = covering_radius(a);
  auto real = [&](double r) { return real_tail(qabs, vol, alpha, cover, r); };
  const double r0 = radius_for(real, 1.0 / alpha, target);
  const double rc = r0 + 2 * cover;
  const Cell gb = scaled(b, 2 * pi);
  const double gcover = covering_radius(gb);
  auto recip = [&](double g) { return reciprocal_tail(qabs, vol, alpha, gcover, g); };
  const double g0 = radius_for(recip, 2.0 * alpha, target);
  const double gc = g0 + 2 * gcover;
  res.bound = real(r0) + recip(g0);

  double blen[3], gbox[3];
  for (int i = 0; i < 3; ++i) {
    blen[i] = norm(b[i]);
    gbox[i] = std::floor(gc * norm(a[i]) / (2 * pi));
  }
  const double images = 4 * pi / 3 * (rc + cover) * (rc + cover) * (rc + cover) / vol + 1;
  const double waves = (2 * gbox[0] + 1) * (2 * gbox[1] + 1) * (2 * gbox[2] + 1);
  const double np = static_cast<double>(points.size());
  if (np * static_cast<double>(n) * images + (np + static_cast<double>(n)) * waves > static_cast<double>(max_ewald_terms)) {
    throw cli::Error({}, "the Ewald sums at " + std::to_string(points.size()) + " points need more than " +
                std::to_string(max_ewald_terms) + " terms");
  }

  // G and -G give the same cosine: half the box, each weight doubled.
  std::vector<Wave> wv;
  half_box(gb, gbox, gc, [&](const Vec3& g, double g2) {
    Wave x{g, 4 * pi / vol * 2 * std::exp(-g2 / (4 * alpha * alpha)) / g2, 0.0, 0.0};
    for (std::size_t j = 0; j < n; ++j) {
      const double t = dot(g, pos[j]);
      x.c += q[j] * std::cos(t);
      x.s += q[j] * std::sin(t);
    }
    wv.push_back(x);
  });

  const double on_site = on_site_share * std::min({norm(a[0]), norm(a[1]), norm(a[2])});
  const double rc2 = rc * rc;
  const double background = -pi * qtot / (vol * alpha * alpha);
  for (std::size_t p = 0; p < points.size(); ++p) {
    const EwaldPoint& pt = points[p];
    double real = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      const Vec3 d = {pt.r[0] - pos[j][0], pt.r[1] - pos[j][1], pt.r[2] - pos[j][2]};
      Range r[3];
      for (int i = 0; i < 3; ++i) r[i] = span_of(dot(b[i], d), rc, blen[i]);
      for (double n0 = r[0].lo; n0 <= r[0].hi; ++n0)
        for (double n1 = r[1].lo; n1 <= r[1].hi; ++n1)
          for (double n2 = r[2].lo; n2 <= r[2].hi; ++n2) {
            const Vec3 t = combo(a, n0, n1, n2);
            const Vec3 v = {d[0] + t[0], d[1] + t[1], d[2] + t[2]};
            const double r2 = dot(v, v);
            if (r2 > rc2) continue;
            const double rr = std::sqrt(r2);
            if (rr < on_site) {
              if (static_cast<long>(j) == pt.own) continue;
              const std::string which = pt.own >= 0 ? "ion " + std::to_string(pt.own + 1) : "point " + std::to_string(p + 1);
              throw cli::Error({}, which + " lies on an image of ion " + std::to_string(j + 1));
            }
            real += q[j] * std::erfc(alpha * rr) / rr;
          }
    }
    double recip = 0.0;
    for (const Wave& x : wv) {
      const double t = dot(x.g, pt.r);
      recip += x.w * (std::cos(t) * x.c + std::sin(t) * x.s);
    }
    const double self = pt.own >= 0 ? -2 * alpha / std::sqrt(pi) * q[static_cast<std::size_t>(pt.own)] : 0.0;
    res.potential[p] = real + recip + self + background;
  }
  return res;
}

}  // namespace kestrin
