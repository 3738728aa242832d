#include "embed/check.h"

#include <algorithm>
#include <cmath>

#include "cli/error.h"
#include "embed/fit.h"
#include "ewald/ewald_points.h"
#include "structure/units.h"

namespace kestrin::embed {

namespace {

// The Ewald sums stop where their neglected terms are below this (volts):
// far below the microvolts the check reports.
constexpr double ewald_tolerance_volt = 1e-11;
// 2^-53: the spacing of doubles in [0.5, 1).
constexpr double unit_53 = 1.0 / 9007199254740992.0;

struct AngstromCell {
  Cell lattice;
  std::vector<Vec3> pos;
  std::vector<double> q;
};

// The cell in Angstrom with the centre at the origin.
AngstromCell angstrom_cell(const Crystal& c) {
  constexpr double apb = bohr_to_angstrom;
  AngstromCell a;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) a.lattice[i][k] = c.cell[i][k] * apb;
  const Vec3& o = c.ions[0].xyz;
  for (const Ion& ion : c.ions) {
    a.pos.push_back({(ion.xyz[0] - o[0]) * apb, (ion.xyz[1] - o[1]) * apb, (ion.xyz[2] - o[2]) * apb});
    a.q.push_back(ion.q);
  }
  return a;
}

std::vector<double> ewald(const AngstromCell& a, const std::vector<EwaldPoint>& pts, double& bound) {
  PointPotentials r;
  try {
    r = ewald_at_points(a.lattice, a.pos, a.q, pts, ewald_tolerance_volt / coulomb_volt_angstrom);
  } catch (const cli::Error& e) {
    throw cli::Error({}, std::string("the crystal's potential: ") + e.what());
  }
  bound = r.bound * coulomb_volt_angstrom;
  std::vector<double> v = r.potential;
  for (double& x : v) x *= coulomb_volt_angstrom;
  return v;
}

}  // namespace

double unit_interval(uint64_t word) { return static_cast<double>(word >> 11) * unit_53; }

std::vector<Point> check_points(std::mt19937_64& g, long count, double inner, double outer,
                                const std::vector<Point>& pos) {
  auto uniform = [&] { return unit_interval(g()); };
  // Only the centres within the clearance of the shell can be too near.
  std::vector<Point> near;
  for (const Point& p : pos) {
    const double r = std::hypot(p[0], p[1], p[2]);
    if (r <= outer + point_clearance_ang && r >= inner - point_clearance_ang) near.push_back(p);
  }
  std::vector<Point> out;
  for (long draws = 0; static_cast<long>(out.size()) < count; ++draws) {
    if (draws == count * max_draws_per_point) return {};
    Point p;
    for (double& x : p) x = (2 * uniform() - 1) * outer;
    const double r2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    if (r2 > outer * outer || r2 <= inner * inner) continue;
    bool clear = true;
    for (const Point& c : near)
      clear = clear && std::hypot(p[0] - c[0], p[1] - c[1], p[2] - c[2]) >= point_clearance_ang;
    if (clear) out.push_back(p);
  }
  return out;
}

CrystalPotential crystal_sites(const Crystal& crystal) {
  const AngstromCell a = angstrom_cell(crystal);
  std::vector<EwaldPoint> pts;
  for (std::size_t i = 0; i < a.pos.size(); ++i) pts.push_back({a.pos[i], static_cast<long>(i)});
  CrystalPotential c;
  c.site = ewald(a, pts, c.bound);
  return c;
}

std::vector<double> crystal_at(const Crystal& crystal, const std::vector<Point>& points, double& bound) {
  std::vector<EwaldPoint> pts;
  for (const Point& p : points) pts.push_back({{p[0], p[1], p[2]}, -1});
  return ewald(angstrom_cell(crystal), pts, bound);
}

Deviation deviation(const std::vector<double>& a, const std::vector<double>& b) {
  Deviation d;
  if (a.empty()) return d;
  double s = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double e = a[i] - b[i];
    s += e * e;
    d.max = std::max(d.max, std::fabs(e));
  }
  d.rms = std::sqrt(s / static_cast<double>(a.size()));
  return d;
}

std::vector<double> array_at(const std::vector<Point>& pos, const std::vector<double>& q, const std::vector<Point>& points) {
  std::vector<double> v(points.size(), 0.0);
  for (std::size_t p = 0; p < points.size(); ++p) {
    double s = 0.0;
    for (std::size_t k = 0; k < pos.size(); ++k) {
      // A plain root: std::hypot's overflow guard would double the check's time.
      const double x = points[p][0] - pos[k][0], y = points[p][1] - pos[k][1], z = points[p][2] - pos[k][2];
      s += q[k] / std::sqrt(x * x + y * y + z * z);
    }
    v[p] = coulomb_volt_angstrom * s;
  }
  return v;
}

}  // namespace kestrin::embed
