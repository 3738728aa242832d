#include "export/check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "export/export_run.h"

namespace kestrin::exporter {
namespace {

// Two ligands: +1 at (2, 0, 0) Bohr and -1 at (0, 0, -4) Bohr. By hand,
// with a = 0.529177 Angstrom per Bohr and K = 14.3996454784 V Angstrom per e
// (CODATA 2018): dipole (1.058354, 0, 2.116708) e Angstrom, |p| = a sqrt(20)
// = 2.366551 e Angstrom = 11.367031 Debye; potential K (1/(2a) - 1/(4a)) =
// 6.802849 V; against a Madelung potential of 0.3 Hartree/e (0.3 K / a =
// 8.163419 V) the difference is -1.360570 V, -1/6 of it. The array's radius
// is 4a = 2.116708 Angstrom, so the dipole's field K |p| / (4a)^3 is
// 3.593229 V/Angstrom.
Cluster two_ligands() {
  Cluster f;
  f.sites.push_back(centre_site("Mg", NAN));
  f.sites.push_back({.el = "Mg", .bohr = {2, 0, 0}});
  f.sites.push_back({.el = "O", .bohr = {0, 0, -4}});
  return f;
}

TEST(Check, FiguresAgainstTheMadelungPotential) {
  const Cluster f = two_ligands();
  const std::vector<double> q = {NAN, 1, -1};
  CheckInput in;
  in.cluster = &f;
  in.q = &q;
  in.charges = {1, 2};
  in.madelung_source = MadelungSource::ewald;
  in.madelung = 0.3;
  EXPECT_EQ(check_report(in),
            "point charges: 2\n"
            "total charge: 0.000000 e\n"
            "dipole moment: 2.366551 e Angstrom\n"
            "dipole moment in Debye: 11.367031 Debye\n"
            "potential at the centre from the point charges: 6.802849 V\n"
            "Madelung potential at the centre: 8.163419 V\n"
            "difference: -1.360570 V\n"
            "relative difference: -16.6667 %\n"
            "warning: the point charges' dipole moment makes a field of 3.593229 V/Angstrom inside a sphere of the "
            "array's radius, 2.116708 Angstrom (above 0.01 V/Angstrom)\n"
            "warning: the point charges' potential differs from the Madelung potential by more than 5 %\n"
            "advice: a larger cutoff is not the remedy, since spherical sums of an ionic crystal do not converge "
            "as the radius grows; kestrin-embed builds a neutral, dipole-free array whose charges are fitted to the "
            "Ewald potential (kestrin-embed --qm RADIUS STRUCTURE -o DIR)\n");

  // The +1 ligand in the quantum region: the point charge -1 alone gives
  // -6.802849 V against 8.163419 - 13.605699 = -5.442279 V; its dipole
  // 4a e Angstrom at radius 4a makes K / (4a)^2 = 3.213882 V/Angstrom.
  in.charges = {2};
  in.qm = {1};
  in.qm_given = true;
  in.background = true;
  EXPECT_EQ(check_report(in),
            "point charges: 1\n"
            "total charge: -1.000000 e\n"
            "dipole moment: 2.116708 e Angstrom\n"
            "dipole moment in Debye: 10.166982 Debye\n"
            "potential at the centre from the point charges: -6.802849 V\n"
            "Madelung potential at the centre: 8.163419 V\n"
            "share of the quantum region's ligands: 13.605699 V\n"
            "Madelung potential less that share: -5.442279 V\n"
            "difference: -1.360570 V\n"
            "relative difference: -25.0000 %\n"
            "note: the cell is not neutral: the Ewald sum includes a uniform neutralising background\n"
            "warning: the point charges are not neutral\n"
            "warning: the point charges' dipole moment makes a field of 3.213882 V/Angstrom inside a sphere of the "
            "array's radius, 2.116708 Angstrom (above 0.01 V/Angstrom)\n"
            "warning: the point charges' potential differs from the Madelung potential by more than 5 %\n"
            "advice: a larger cutoff is not the remedy, since spherical sums of an ionic crystal do not converge "
            "as the radius grows; kestrin-embed builds a neutral, dipole-free array whose charges are fitted to the "
            "Ewald potential (kestrin-embed --qm RADIUS STRUCTURE -o DIR)\n");

  // A Madelung potential of zero has no relative difference; a cluster no sum.
  in.madelung = 0.0;
  in.qm_given = false;
  in.qm = {};
  in.charges = {1, 2};
  in.background = false;
  const std::string zero = check_report(in);
  EXPECT_EQ(zero.find("relative difference"), std::string::npos);
  EXPECT_NE(zero.find("difference: 6.802849 V\n"), std::string::npos);
  in.madelung_source = MadelungSource::cluster;
  const std::string cluster = check_report(in);
  EXPECT_NE(cluster.find("note: no Ewald sum: the structure is a cluster (no $cell)\n"), std::string::npos);
  // A cluster is no spherical sum of a crystal: no advice about cutoffs.
  EXPECT_NE(cluster.find("warning: the point charges' dipole moment"), std::string::npos);
  EXPECT_EQ(cluster.find("advice:"), std::string::npos);
}

// The potential of one charge of +1 e at 1 Bohr: K / a with K = 14.3996454784
// V Angstrom per e (CODATA 2018: 27.211386245988 eV x 0.529177210903
// Angstrom) and a = 0.529177 Angstrom, kestrin's factor: 27.211397091 V,
// 4.0e-7 above the Hartree in volts that a Bohr of 0.529177 Angstrom
// exactly would give.
TEST(Check, PotentialUsesCodata2018AndKestrinsFactor) {
  Cluster f;
  f.sites.push_back(centre_site("Na", NAN));
  f.sites.push_back({.el = "Cl", .bohr = {0, 1, 0}});
  const std::vector<double> q = {NAN, 1};
  EXPECT_NEAR(potential_at_centre(f, q, {1}), 14.3996454784 / 0.529177, 1e-9);
}

// A quantum region that takes every ligand leaves no array: the report says
// so instead of advising against a larger cutoff, which is then the remedy.
TEST(Check, QuantumRegionThatSwallowsTheArray) {
  const Cluster f = two_ligands();
  const std::vector<double> q = {NAN, 1, -1};
  CheckInput in;
  in.cluster = &f;
  in.q = &q;
  in.qm = {1, 2};
  in.qm_given = true;
  in.qm_radius = 2.5;
  in.madelung_source = MadelungSource::ewald;
  in.madelung = 0.3;
  const std::string r = check_report(in);
  EXPECT_NE(r.find("point charges: 0\n"), std::string::npos) << r;
  EXPECT_NE(r.find("warning: the quantum region swallowed the array: --qm 2.5 reaches past the array's radius, "
                   "so no point charges are left; give kestrin a larger cutoff or --qm a smaller radius\n"),
            std::string::npos)
      << r;
  EXPECT_EQ(r.find("advice:"), std::string::npos) << r;
}

// A dipole below the threshold gives no warning: -1 at x = 20 and at
// x = -20.02 Bohr, p = 0.02a, R = 20.02a, field K 0.02a / (20.02a)^3 =
// 0.000128 V/Angstrom.
TEST(Check, SmallDipoleGivesNoWarning) {
  Cluster f;
  f.sites.push_back(centre_site("Na", NAN));
  f.sites.push_back({.el = "Cl", .bohr = {20, 0, 0}});
  f.sites.push_back({.el = "Na", .bohr = {-20.02, 0, 0}});
  const std::vector<double> q = {NAN, -1, -1};
  CheckInput in;
  in.cluster = &f;
  in.q = &q;
  in.charges = {1, 2};
  const std::string r = check_report(in);
  EXPECT_EQ(r.find("dipole moment makes"), std::string::npos) << r;
}

double figure(const std::string& report, const std::string& name) {
  std::string key = "\n";
  key += name;
  key += ": ";
  const std::size_t p = report.find(key);
  EXPECT_NE(p, std::string::npos) << name;
  return std::strtod(report.c_str() + p + key.size(), nullptr);
}

// The potential of kestrin's spherical shell of rock-salt MgO at two
// cutoffs, against a direct sum over the rock-salt sites i h, j h, k h
// (h = 3.9797648046 Bohr, Mg where i + j + k is even) written here. The two
// differ by volts: spherical sums do not converge, and nothing assumes they do.
TEST(Check, PointChargePotentialOfRockSaltAgainstADirectSum) {
  const double h = 3.9797648046;
  for (double rcut : {10.0, 15.0}) {
    proc::TempDir dir;
    const proc::fs::path coord = proc::fs::path(KESTRIN_SOURCE_DIR) / "examples" / "rocksalt_mgo.coord";
    ASSERT_EQ(proc::run(dir.path(), {coord.string(), std::to_string(rcut)}).status, 0);
    const proc::Result r = proc::run_export(dir.path(), {"--check"});
    ASSERT_EQ(r.status, 0) << r.err;

    const int n = static_cast<int>(std::ceil(rcut / h));
    double v = 0.0;
    int count = 0;
    for (int i = -n; i <= n; ++i)
      for (int j = -n; j <= n; ++j)
        for (int k = -n; k <= n; ++k) {
          const double d = h * std::sqrt(static_cast<double>(i * i + j * j + k * k));
          if (d == 0.0 || d > rcut) continue;
          v += ((i + j + k) % 2 == 0 ? 2.0 : -2.0) / d;
          ++count;
        }
    std::string report = "\n";
    report += r.out;
    EXPECT_EQ(figure(report, "point charges"), count) << rcut;
    EXPECT_NEAR(figure(report, "potential at the centre from the point charges"), 14.3996454784 / 0.529177 * v, 2e-6)
        << rcut;
    EXPECT_EQ(figure(report, "dipole moment"), 0.0) << rcut;
  }
}

}  // namespace
}  // namespace kestrin::exporter
