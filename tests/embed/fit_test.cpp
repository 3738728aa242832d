#include "embed/fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "cluster/coulomb.h"
#include "embed/array.h"
#include "embed/check.h"
#include "embed/problem.h"
#include "ewald/ewald.h"
#include "structure/units.h"
#include "thrown.h"

namespace kestrin::embed {
namespace {

constexpr double bohr = 0.529177;  // Angstrom, kestrin's factor

// A crystal from fractional positions, lattice rows in Angstrom.
Crystal make_cell(const std::array<Point, 3>& lat_ang, const std::vector<Point>& frac, const std::vector<std::string>& el,
                  const std::vector<double>& q) {
  Crystal c;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) c.cell[i][k] = lat_ang[i][k] / bohr;
  for (std::size_t n = 0; n < frac.size(); ++n) {
    const Point& f = frac[n];
    Ion ion;
    for (int k = 0; k < 3; ++k) ion.xyz[k] = (f[0] * lat_ang[0][k] + f[1] * lat_ang[1][k] + f[2] * lat_ang[2][k]) / bohr;
    ion.el = el[n];
    ion.q = q[n];
    c.ions.push_back(ion);
  }
  return c;
}

Crystal rock_salt(double a) {
  std::vector<Point> f;
  std::vector<std::string> el;
  std::vector<double> q;
  const double fcc[4][3] = {{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
  for (const auto& p : fcc) {
    f.push_back({p[0], p[1], p[2]});
    el.push_back("Mg");
    q.push_back(2);
  }
  for (const auto& p : fcc) {
    f.push_back({p[0] + 0.5, p[1], p[2]});
    el.push_back("O");
    q.push_back(-2);
  }
  return make_cell({{{a, 0, 0}, {0, a, 0}, {0, 0, a}}}, f, el, q);
}

// A triclinic cell of four ions with unequal charges, neutral.
Crystal low_symmetry() {
  return make_cell({{{4.9, 0, 0}, {1.1, 5.3, 0}, {-0.7, 0.9, 5.8}}},
                   {{0, 0, 0}, {0.47, 0.41, 0.08}, {0.21, 0.63, 0.52}, {0.71, 0.12, 0.66}}, {"Ti", "O", "Ca", "O"},
                   {3.0, -2.5, 2.0, -2.5});
}

// The crystal's potential at a point from the one-point Ewald sum (a probe
// of no charge added to the cell), in volts: independent of the many-point
// sum the fit and the check use.
double independent_ewald(const Crystal& c, const Point& ang) {
  std::array<Vec3, 3> lat;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) lat[i][k] = c.cell[i][k] * bohr;
  std::vector<Vec3> pos;
  std::vector<double> q;
  const Vec3& o = c.ions[0].xyz;
  for (const Ion& ion : c.ions) {
    pos.push_back({(ion.xyz[0] - o[0]) * bohr, (ion.xyz[1] - o[1]) * bohr, (ion.xyz[2] - o[2]) * bohr});
    q.push_back(ion.q);
  }
  pos.push_back({ang[0], ang[1], ang[2]});
  q.push_back(0.0);
  return ewald_potential(lat, pos, q, pos.size() - 1).potential * coulomb_volt_angstrom;
}

struct Fitted {
  Array a;
  Zones z;
  FitResult fit;
  CrystalPotential crystal;
};

Fitted fit_of(const Crystal& c, double r_qm, double radius) {
  Fitted f;
  f.a = build_array(c, radius);
  f.z = make_zones(f.a, r_qm, 0.0, 0.0);
  f.crystal = crystal_sites(c);
  f.fit = fit_charges(fit_problem(f.a, f.z, f.crystal));
  return f;
}

// Points drawn in the quantum region, each at least probe_clearance_ang from
// the centre (the potential there is the centre ion's).
constexpr int probe_points = 12;
constexpr double probe_clearance_ang = 0.3;
// How far beyond the tolerance the unfitted array must miss for the points
// to tell a fitted array from an unfitted one.
constexpr double unfitted_factor = 1e3;

void expect_reproduces(const Crystal& c, const Fitted& f, double r_qm, double tolerance_volt) {
  double total = 0.0, dx = 0.0, dy = 0.0, dz = 0.0;
  for (std::size_t k = 0; k < f.a.pos.size(); ++k) {
    total += f.fit.q[k];
    dx += f.fit.q[k] * f.a.pos[k][0];
    dy += f.fit.q[k] * f.a.pos[k][1];
    dz += f.fit.q[k] * f.a.pos[k][2];
  }
  EXPECT_NEAR(total, 0.0, 1e-10);
  EXPECT_NEAR(std::hypot(dx, dy, dz), 0.0, 1e-10);
  std::mt19937_64 g(7);
  std::uniform_real_distribution<double> u(-r_qm, r_qm);
  // The crystal's own charges cut at the sphere miss by far more than the
  // tolerance: the agreement is the fit's doing, not the points'.
  double unfitted_miss = 0.0;
  for (int i = 0; i < probe_points; ++i) {
    Point p;
    do {
      p = {u(g), u(g), u(g)};
    } while (std::hypot(p[0], p[1], p[2]) > r_qm || std::hypot(p[0], p[1], p[2]) < probe_clearance_ang);
    const double crystal = independent_ewald(c, p);
    EXPECT_NEAR(coulomb_at(f.a.pos, f.fit.q, p).volts, crystal, tolerance_volt)
        << "point " << p[0] << " " << p[1] << " " << p[2];
    unfitted_miss = std::fmax(unfitted_miss, std::fabs(coulomb_at(f.a.pos, f.a.q, p).volts - crystal));
  }
  EXPECT_GT(unfitted_miss, unfitted_factor * tolerance_volt);
}

// Within the microvolt the program aims at. MgO: the Madelung potential at the centre is -1.747565 q / d (d the
// nearest Mg-O distance), and the fitted array reproduces the crystal's
// potential inside the quantum region.
TEST(Fit, RockSaltReproducesTheEwaldPotential) {
  const double a = 4.2112;
  const Crystal c = rock_salt(a);
  const Fitted f = fit_of(c, 2.2, 16.0);
  EXPECT_NEAR(f.crystal.site[0], -1.747565 * 2 * coulomb_volt_angstrom / (a / 2), 1e-5);
  EXPECT_EQ(f.z.qm.size(), 7u);  // the centre and its six oxygens
  expect_reproduces(c, f, 2.2, 1e-6);
}

TEST(Fit, LowSymmetryCrystalReproducesTheEwaldPotential) {
  const Crystal c = low_symmetry();
  const Fitted f = fit_of(c, 2.5, 22.0);
  expect_reproduces(c, f, 2.5, 1e-6);
}

// Fewer charges to fit than constraints: an error that says so.
TEST(Fit, TooFewFittedChargesIsAnError) {
  const FitProblem p{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {1, -1, 0}, {0}, {0.0}, {1, 2}};
  EXPECT_EQ(test::thrown([&] { fit_charges(p); }),
            "the fit has 2 charges to meet 5 constraints; give a larger array (--radius) or a smaller zone 2 (--zone2)");
}

}  // namespace
}  // namespace kestrin::embed
