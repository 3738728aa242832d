#include "embed/fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/error.h"
#include "cluster/coulomb.h"
#include "lattice/rounding.h"
#include "structure/units.h"

namespace kestrin::embed {

namespace {

// The rows beyond the sites' potentials: total charge, then the dipole's x, y, z.
constexpr long moment_rows = 4;
// A bound on the relative rounding of one term q / |r_i - r_k| of a site's
// potential, in units of 2^-53: the three differences, squares and sums
// and the root and quotient round once each.
constexpr double term_rounding_units = 16;
constexpr double unit_roundoff = 1.1102230246251565e-16;  // 2^-53
// The solve and one refinement of its residual.
constexpr int refinement_steps = 2;

// A plain square root, as the Coulomb sums take it (cluster/coulomb.h).
double distance(const Point& a, const Point& b) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return std::sqrt(x * x + y * y + z * z);
}

// The residual of every constraint (target less the array's value), in the
// order of the constraint matrix's rows, and for each site a bound on its
// potential's rounding (volts).
struct Residual {
  Eigen::VectorXd r;
  std::vector<double> room;
};

// The misses at most: a site's residual and the rounding it may hide.
Misses misses_from(const Residual& res, long ns) {
  const Eigen::VectorXd& r = res.r;
  Misses m;
  for (long s = 0; s < ns; ++s)
    m.potential = std::max(m.potential, std::fabs(r(s)) + res.room[static_cast<std::size_t>(s)]);
  m.charge = std::fabs(r(ns));
  m.dipole = std::hypot(r(ns + 1), r(ns + 2), r(ns + 3));
  return m;
}

Residual residual(const FitProblem& p, const std::vector<double>& q) {
  const long ns = static_cast<long>(p.sites.size());
  Residual res{Eigen::VectorXd(ns + moment_rows), std::vector<double>(static_cast<std::size_t>(ns))};
  Eigen::VectorXd& r = res.r;
  for (long s = 0; s < ns; ++s) {
    const std::size_t k = static_cast<std::size_t>(s);
    const Potential v = coulomb_at(p.pos, q, p.pos[p.sites[k]], p.sites[k]);
    r(s) = p.target[k] - v.volts;
    // The terms' rounding, and the sum's and the difference's own.
    res.room[k] = term_rounding_units * unit_roundoff * v.magnitude + 2 * unit_roundoff * std::fabs(p.target[k]);
  }
  CompensatedSum total, d[3];
  for (std::size_t k = 0; k < p.pos.size(); ++k) {
    total.add(q[k]);
    // Exact products: the dipole's sum carries no product's rounding,
    // however large the charges a fit may give.
    for (int c = 0; c < 3; ++c) {
      double prod, err;
      two_product(q[k], p.pos[k][c], prod, err);
      d[c].add(prod);
      d[c].add(err);
    }
  }
  r(ns) = -total.value();
  for (int c = 0; c < 3; ++c) r(ns + 1 + c) = -d[c].value();
  return res;
}

std::string figure(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", v);
  return buf;
}

}  // namespace

double site_potential(const std::vector<Point>& pos, const std::vector<double>& q, std::size_t i) {
  return coulomb_at(pos, q, pos[i], i).volts;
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
  if (nf < res.constraints)
    throw cli::Error({}, "the fit has " + std::to_string(nf) + " charges to meet " + std::to_string(res.constraints) +
                             " constraints; give a larger array (--radius) or a smaller zone 2 (--zone2)");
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
  Residual b = residual(p, p.q);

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
  // without loss: the decomposition's own rounding is what is left. The
  // misses are bounds: a site's residual with the rounding it may hide.
  for (int step = 0; step < refinement_steps; ++step) {
    Eigen::VectorXd y = Eigen::VectorXd::Zero(nf);
    y.head(res.constraints) = cod.solve(Eigen::VectorXd(b.r.array() / len.array()));
    const Eigen::VectorXd dq = qr.householderQ() * y;
    for (long k = 0; k < nf; ++k) res.q[p.fitted[static_cast<std::size_t>(k)]] += dq(k);
    b = residual(p, res.q);
  }

  res.misses = misses_from(b, ns);
  if (!(res.misses.potential <= potential_tolerance_volt) || !(res.misses.charge <= charge_tolerance_e) ||
      !(res.misses.dipole <= charge_tolerance_e * std::max(radius, 1.0))) {
    throw cli::Error({}, "the fit cannot meet its constraints (rank " + std::to_string(res.rank) + " of " +
                             std::to_string(res.constraints) + "): a site's potential is missed by " +
                             figure(res.misses.potential) + " V, the charge by " + figure(res.misses.charge) +
                             " e, the dipole by " + figure(res.misses.dipole) +
                             " e Angstrom; a larger array (--radius) or a smaller zone 2 (--zone2) leaves it more "
                             "charges to fit");
  }
  return res;
}

}  // namespace kestrin::embed
