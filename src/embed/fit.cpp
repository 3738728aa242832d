#include "embed/fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "structure/coulomb.h"

namespace kestrin::embed {

namespace {

// The rows beyond the sites' potentials: total charge, then the dipole's x, y, z.
constexpr long moment_rows = 4;

double distance(const Point& a, const Point& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

std::string figure(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", v);
  return buf;
}

}  // namespace

double site_potential(const std::vector<Point>& pos, const std::vector<double>& q, std::size_t i) {
  double v = 0.0;
  for (std::size_t k = 0; k < pos.size(); ++k)
    if (k != i) v += q[k] / distance(pos[i], pos[k]);
  return coulomb_volt_angstrom * v;
}

Misses misses_of(const FitProblem& p, const std::vector<double>& q) {
  Misses m;
  for (std::size_t s = 0; s < p.sites.size(); ++s)
    m.potential = std::max(m.potential, std::fabs(site_potential(p.pos, q, p.sites[s]) - p.target[s]));
  double total = 0.0;
  Point d{};
  for (std::size_t k = 0; k < p.pos.size(); ++k) {
    total += q[k];
    for (int c = 0; c < 3; ++c) d[c] += q[k] * p.pos[k][c];
  }
  m.charge = std::fabs(total);
  m.dipole = std::hypot(d[0], d[1], d[2]);
  return m;
}

FitResult fit_charges(const FitProblem& p) {
  FitResult res;
  res.q = p.q;
  const long ns = static_cast<long>(p.sites.size());
  const long nf = static_cast<long>(p.fitted.size());
  res.constraints = ns + moment_rows;
  if (nf < res.constraints) {
    res.error = "the fit has " + std::to_string(nf) + " charges to meet " + std::to_string(res.constraints) +
                " constraints; give a larger array (--radius) or a smaller zone 2 (--zone2)";
    return res;
  }
  Eigen::MatrixXd a(res.constraints, nf);
  Eigen::VectorXd b(res.constraints);
  for (long s = 0; s < ns; ++s) {
    const Point& r = p.pos[p.sites[static_cast<std::size_t>(s)]];
    for (long k = 0; k < nf; ++k)
      a(s, k) = coulomb_volt_angstrom / distance(r, p.pos[p.fitted[static_cast<std::size_t>(k)]]);
    b(s) = p.target[static_cast<std::size_t>(s)] - site_potential(p.pos, p.q, p.sites[static_cast<std::size_t>(s)]);
  }
  double total = 0.0;
  Point dip{};
  for (std::size_t k = 0; k < p.pos.size(); ++k) {
    total += p.q[k];
    for (int c = 0; c < 3; ++c) dip[c] += p.q[k] * p.pos[k][c];
  }
  double radius = 0.0;
  for (long k = 0; k < nf; ++k) {
    const Point& r = p.pos[p.fitted[static_cast<std::size_t>(k)]];
    a(ns, k) = 1.0;
    for (int c = 0; c < 3; ++c) a(ns + 1 + c, k) = r[c];
    radius = std::max(radius, std::hypot(r[0], r[1], r[2]));
  }
  b(ns) = -total;
  for (int c = 0; c < 3; ++c) b(ns + 1 + c) = -dip[c];

  // Rows of unit length: volts, charges and dipoles weigh alike in the
  // decomposition's rank decision.
  for (long i = 0; i < res.constraints; ++i) {
    const double len = a.row(i).norm();
    a.row(i) /= len;
    b(i) /= len;
  }
  const Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd> cod(a);
  res.rank = cod.rank();
  const Eigen::VectorXd dq = cod.solve(b);
  for (long k = 0; k < nf; ++k) res.q[p.fitted[static_cast<std::size_t>(k)]] += dq(k);

  res.misses = misses_of(p, res.q);
  if (!(res.misses.potential <= potential_tolerance_volt) || !(res.misses.charge <= charge_tolerance_e) ||
      !(res.misses.dipole <= charge_tolerance_e * std::max(radius, 1.0))) {
    res.error = "the fit cannot meet its constraints (rank " + std::to_string(res.rank) + " of " +
                std::to_string(res.constraints) + "): a site's potential is missed by " +
                figure(res.misses.potential) + " V, the charge by " + figure(res.misses.charge) +
                " e, the dipole by " + figure(res.misses.dipole) + " e Angstrom";
  }
  return res;
}

}  // namespace kestrin::embed
