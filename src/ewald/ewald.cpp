#include "ewald/ewald.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cli/error.h"
#include "ewald/tails.h"
#include "lattice/images.h"

namespace kestrin {

namespace {

// The neglected terms of both sums stay below this share of sum |q| / d_min.
constexpr double tail_share = 1e-12;
// Ions nearer than this are one site written twice: no crystal has them, and
// the potential between them would swamp every other figure.
constexpr double coincide_bohr = 1e-6;
using namespace ewald;

// The shortest distance between any two ions, or between an ion and its own
// image; returns the first such pair (i <= j) when two ions coincide.
struct Nearest {
  double d = INFINITY;
  std::size_t i = 0, j = 0;
};

Nearest nearest_pair(const Images& images, std::span<const Vec3> pos) {
  Nearest best;
  const double self = images.shortest();
  for (std::size_t i = 0; i < pos.size(); ++i) {
    for (std::size_t j = i; j < pos.size(); ++j) {
      const double r = i == j ? self : norm(images.nearest(sub(pos[j], pos[i])));
      if (r < best.d) best = {r, i, j};
    }
  }
  return best;
}

double count(const Range& r) { return std::max(0.0, r.hi - r.lo + 1); }

// The splitting of the sum: the Gaussian's width and the real-space and
// reciprocal-space cutoffs that keep each tail below its share of the target.
struct Cutoffs {
  double alpha, rc, gc;
};

Cutoffs choose_cutoffs(const Cell& a, const Cell& b, double vol, double qabs, double nearest, double width) {
  Cutoffs c;
  c.alpha = width > 0.0 ? width : std::sqrt(pi) / std::cbrt(vol);
  const double alpha = c.alpha;
  const double target = 0.5 * tail_share * qabs / nearest;

  const double cover = covering_radius(a);
  c.rc = radius_for([&](double r) { return real_tail(qabs, vol, alpha, cover, r); }, 1.0 / alpha, target) + 2 * cover;
  const double gcover = covering_radius(scaled(b, 2 * pi));
  const double g0 =
      radius_for([&](double g) { return reciprocal_tail(qabs, vol, alpha, gcover, g); }, 2.0 * alpha, target);
  c.gc = g0 + 2 * gcover;
  return c;
}

// The real-space sum at the centre over the images of every ion within rc.
double real_sum(const Cell& a, const Cell& b, std::span<const Vec3> d, std::span<const double> q, std::size_t centre,
                const Cutoffs& cut, int64_t& terms) {
  double blen[3];
  for (int i = 0; i < 3; ++i) blen[i] = norm(b[i]);
  double real = 0.0;
  const double rc2 = cut.rc * cut.rc;
  for (std::size_t j = 0; j < d.size(); ++j) {
    Range r[3];
    for (int i = 0; i < 3; ++i) r[i] = span_of(dot(b[i], d[j]), cut.rc, blen[i]);
    for (double n0 = r[0].lo; n0 <= r[0].hi; ++n0)
      for (double n1 = r[1].lo; n1 <= r[1].hi; ++n1)
        for (double n2 = r[2].lo; n2 <= r[2].hi; ++n2) {
          if (j == centre && n0 == 0 && n1 == 0 && n2 == 0) continue;
          const Vec3 t = combo(a, n0, n1, n2);
          const Vec3 p = {d[j][0] + t[0], d[j][1] + t[1], d[j][2] + t[2]};
          const double r2 = dot(p, p);
          if (r2 > rc2) continue;
          const double rr = std::sqrt(r2);
          real += q[j] * std::erfc(cut.alpha * rr) / rr;
          ++terms;
        }
  }
  return real;
}

// The reciprocal-space sum over the box of half-widths gbox, less its 4 pi / V.
double reciprocal_sum(const Cell& gb, const double gbox[3], std::span<const Vec3> d, std::span<const double> q,
                      const Cutoffs& cut, int64_t& terms) {
  const double alpha = cut.alpha;
  // G and -G give the same cosine: half the box, counted twice.
  double recip = 0.0;
  half_box(gb, gbox, cut.gc, [&](const Vec3& g, double g2) {
    double s = 0.0;
    for (std::size_t j = 0; j < d.size(); ++j) s += q[j] * std::cos(dot(g, d[j]));
    recip += 2 * std::exp(-g2 / (4 * alpha * alpha)) / g2 * s;
    terms += static_cast<int64_t>(d.size());
  });
  return recip;
}

}  // namespace

EwaldResult ewald_potential(const Cell& lattice, std::span<const Vec3> pos,
                            std::span<const double> q, std::size_t centre, double width) {
  EwaldResult res;
  const std::size_t n = pos.size();
  if (q.size() != n || centre >= n) {
    throw cli::Error({}, "the centre is not one of the ions");
  }
  // The reduced basis: the sums' boxes and the covering radius below shrink
  // to what the crystal needs, whatever basis the file used.
  const Images images(lattice);
  const Cell& a = images.reduced();
  const double vol = std::fabs(dot(a[0], cross(a[1], a[2])));
  if (!(vol > flat_share * norm(a[0]) * norm(a[1]) * norm(a[2]))) {
    throw cli::Error({}, "the cell has no volume (its lattice vectors are coplanar)");
  }
  // Reciprocal vectors without 2 pi, as for the fractional coordinates.
  const Cell b = reciprocal(a);

  const Nearest near = nearest_pair(images, pos);
  if (near.d < coincide_bohr) {
    throw cli::Error({}, "ions " + std::to_string(near.i + 1) + " and " + std::to_string(near.j + 1) + " coincide");
  }
  double qabs = 0.0, qtot = 0.0;
  for (double x : q) {
    qabs += std::fabs(x);
    qtot += x;
  }
  if (qabs == 0.0) return res;

  const Cutoffs cut = choose_cutoffs(a, b, vol, qabs, near.d, width);
  std::vector<Vec3> d(n);
  for (std::size_t j = 0; j < n; ++j) d[j] = sub(pos[j], pos[centre]);

  // Refuse before summing when the boxes hold too many terms.
  double real_terms = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    double c = 1.0;
    for (int i = 0; i < 3; ++i) c *= count(span_of(dot(b[i], d[j]), cut.rc, norm(b[i])));
    real_terms += c;
  }
  double gbox[3], recip_terms = static_cast<double>(n);
  for (int i = 0; i < 3; ++i) {
    gbox[i] = std::floor(cut.gc * norm(a[i]) / (2 * pi));
    recip_terms *= 2 * gbox[i] + 1;
  }
  if (real_terms + recip_terms > static_cast<double>(max_ewald_terms)) {
    throw cli::Error({}, "the cell needs more than " + std::to_string(max_ewald_terms) +
                " terms for its Ewald sum (vectors too unequal or ions too close)");
  }

  const double real = real_sum(a, b, d, q, centre, cut, res.terms);
  const double recip = reciprocal_sum(scaled(b, 2 * pi), gbox, d, q, cut, res.terms) * (4 * pi / vol);
  const double alpha = cut.alpha;
  const double self = -2 * alpha / std::sqrt(pi) * q[centre];
  // The G = 0 term of a charged cell in a uniform background of opposite charge.
  const double background = -pi * qtot / (vol * alpha * alpha);
  res.background = std::fabs(qtot) > neutral_share * qabs;
  res.potential = real + recip + self + background;
  return res;
}

EwaldResult ewald_potential(const Crystal& c, std::size_t centre, double width) {
  std::vector<Vec3> pos;
  std::vector<double> q;
  for (const Ion& ion : c.ions) {
    pos.push_back(ion.xyz);
    q.push_back(ion.q);
  }
  return ewald_potential(c.cell, pos, q, centre, width);
}

}  // namespace kestrin
