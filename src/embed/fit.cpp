#include "embed/fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "structure/units.h"

namespace kestrin::embed {

namespace {

// The rows beyond the sites' potentials: total charge, then the dipole's x, y, z.
constexpr long moment_rows = 4;
// The solve and one refinement of its residual.
constexpr int refinement_steps = 2;

// A plain square root: std::hypot's guard against overflow costs a third of
// the fit's time here, and no distance of an array comes near it.
double distance(const Point& a, const Point& b) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return std::sqrt(x * x + y * y + z * z);
}

Misses misses_from(const Eigen::VectorXd& r, long ns) {
  Misses m;
  for (long s = 0; s < ns; ++s) m.potential = std::max(m.potential, std::fabs(r(s)));
  m.charge = std::fabs(r(ns));
  m.dipole = std::hypot(r(ns + 1), r(ns + 2), r(ns + 3));
  return m;
}

// Compensated (Neumaier) summation: ten thousand charges of a few e would
// otherwise leave their plain sum's rounding, some 1e-12 e, in the misses
// the fit is held to.
struct Sum {
  double s = 0.0, c = 0.0;
  void add(double x) {
    const double t = s + x;
    c += std::fabs(s) >= std::fabs(x) ? (s - t) + x : (x - t) + s;
    s = t;
  }
  double value() const { return s + c; }
};

// The residual of every constraint (target less the array's value), in the
// order of the constraint matrix's rows.
Eigen::VectorXd residual(const FitProblem& p, const std::vector<double>& q) {
  const long ns = static_cast<long>(p.sites.size());
  Eigen::VectorXd r(ns + moment_rows);
  for (long s = 0; s < ns; ++s)
    r(s) = p.target[static_cast<std::size_t>(s)] - site_potential(p.pos, q, p.sites[static_cast<std::size_t>(s)]);
  Sum total, d[3];
  for (std::size_t k = 0; k < p.pos.size(); ++k) {
    total.add(q[k]);
    for (int c = 0; c < 3; ++c) d[c].add(q[k] * p.pos[k][c]);
  }
  r(ns) = -total.value();
  for (int c = 0; c < 3; ++c) r(ns + 1 + c) = -d[c].value();
  return r;
}

std::string figure(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", v);
  return buf;
}

}  // namespace

double site_potential(const std::vector<Point>& pos, const std::vector<double>& q, std::size_t i) {
  Sum v;
  for (std::size_t k = 0; k < pos.size(); ++k)
    if (k != i) v.add(q[k] / distance(pos[i], pos[k]));
  return coulomb_volt_angstrom * v.value();
}

Misses misses_of(const FitProblem& p, const std::vector<double>& q) {
  return misses_from(residual(p, q), static_cast<long>(p.sites.size()));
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
  // The constraint matrix is built transposed, one constraint a column (the
  // layout its QR below takes, and contiguous for the site loops).
  Eigen::MatrixXd at(nf, res.constraints);
  for (long s = 0; s < ns; ++s) {
    const Point& r = p.pos[p.sites[static_cast<std::size_t>(s)]];
    double* col = at.col(s).data();
    for (long k = 0; k < nf; ++k) col[k] = coulomb_volt_angstrom / distance(r, p.pos[p.fitted[static_cast<std::size_t>(k)]]);
  }
  double radius = 0.0;
  for (long k = 0; k < nf; ++k) {
    const Point& r = p.pos[p.fitted[static_cast<std::size_t>(k)]];
    at(k, ns) = 1.0;
    for (int c = 0; c < 3; ++c) at(k, ns + 1 + c) = r[c];
    radius = std::max(radius, std::hypot(r[0], r[1], r[2]));
  }
  Eigen::VectorXd b = residual(p, p.q);

  // Constraints of unit length: volts, charges and dipoles weigh alike in
  // the decomposition's rank decision.
  Eigen::VectorXd len(res.constraints);
  for (long i = 0; i < res.constraints; ++i) {
    len(i) = at.col(i).norm();
    at.col(i) /= len(i);
  }
  // A = R^T Q^T from a blocked QR of the tall A^T (Q's columns orthonormal),
  // factored in place, then the rank-revealing decomposition of the small
  // R^T: its minimum-norm y gives the minimum-norm change Q y. Pivoting over
  // all of A's columns would stream the whole matrix once per constraint.
  const Eigen::HouseholderQR<Eigen::Ref<Eigen::MatrixXd>> qr(at);
  const Eigen::MatrixXd rt =
      qr.matrixQR().topRows(res.constraints).triangularView<Eigen::Upper>().toDenseMatrix().transpose();
  const Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd> cod(rt);
  res.rank = cod.rank();
  // The solution, then one step of refinement on its residual summed
  // without loss: the decomposition's own rounding is what is left.
  for (int step = 0; step < refinement_steps; ++step) {
    Eigen::VectorXd y = Eigen::VectorXd::Zero(nf);
    y.head(res.constraints) = cod.solve(Eigen::VectorXd(b.array() / len.array()));
    const Eigen::VectorXd dq = qr.householderQ() * y;
    for (long k = 0; k < nf; ++k) res.q[p.fitted[static_cast<std::size_t>(k)]] += dq(k);
    b = residual(p, res.q);
  }

  res.misses = misses_from(b, ns);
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
