#include "export/check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "export/export_run.h"

namespace kestrin {
namespace {

// Two ligands: +1 at (2, 0, 0) Bohr and -1 at (0, 0, -4) Bohr. By hand:
// dipole (1.058354, 0, 2.116708) e Angstrom, |p| = 0.529177 sqrt(20) =
// 2.366551 e Angstrom = 11.367031 Debye; potential 27.211386245988 (1/2 -
// 1/4) = 6.802847 V; against a Madelung potential of 0.3 Hartree/e =
// 8.163416 V the difference is -1.360569 V, -1/6 of it.
LigandsFile two_ligands() {
  LigandsFile f;
  f.centre = "Mg";
  f.ligs.push_back({.el = "Mg", .bohr = {2, 0, 0}});
  f.ligs.push_back({.el = "O", .bohr = {0, 0, -4}});
  return f;
}

TEST(Check, FiguresAgainstTheMadelungPotential) {
  const LigandsFile f = two_ligands();
  const std::vector<double> q = {1, -1};
  CheckInput in;
  in.file = &f;
  in.q = &q;
  in.charges = {0, 1};
  in.madelung_source = MadelungSource::ewald;
  in.madelung = 0.3;
  EXPECT_EQ(check_report(in),
            "point charges: 2\n"
            "total charge: 0.000000 e\n"
            "dipole moment: 2.366551 e Angstrom\n"
            "dipole moment in Debye: 11.367031 Debye\n"
            "potential at the centre from the point charges: 6.802847 V\n"
            "Madelung potential at the centre: 8.163416 V\n"
            "difference: -1.360569 V\n"
            "relative difference: -16.6667 %\n"
            "warning: the point charges' potential differs from the Madelung potential by more than 5 %\n"
            "advice: a larger cutoff is not the remedy, since spherical sums of an ionic crystal do not converge "
            "as the radius grows; use a neutral, dipole-free array instead (whole neutral cells or shells, or "
            "charges fitted to the Ewald potential)\n");

  // The +1 ligand in the quantum region: the point charge -1 alone gives
  // -6.802847 V against 8.163416 - 13.605693 = -5.442277 V.
  in.charges = {1};
  in.qm = {0};
  in.qm_given = true;
  in.background = true;
  EXPECT_EQ(check_report(in),
            "point charges: 1\n"
            "total charge: -1.000000 e\n"
            "dipole moment: 2.116708 e Angstrom\n"
            "dipole moment in Debye: 10.166982 Debye\n"
            "potential at the centre from the point charges: -6.802847 V\n"
            "Madelung potential at the centre: 8.163416 V\n"
            "share of the quantum region's ligands: 13.605693 V\n"
            "Madelung potential less that share: -5.442277 V\n"
            "difference: -1.360569 V\n"
            "relative difference: -25.0000 %\n"
            "note: the cell is not neutral: the Ewald sum includes a uniform neutralising background\n"
            "warning: the point charges are not neutral\n"
            "warning: the point charges' potential differs from the Madelung potential by more than 5 %\n"
            "advice: a larger cutoff is not the remedy, since spherical sums of an ionic crystal do not converge "
            "as the radius grows; use a neutral, dipole-free array instead (whole neutral cells or shells, or "
            "charges fitted to the Ewald potential)\n");

  // A Madelung potential of zero has no relative difference; a cluster no sum.
  in.madelung = 0.0;
  in.qm_given = false;
  in.qm = {};
  in.charges = {0, 1};
  in.background = false;
  const std::string zero = check_report(in);
  EXPECT_EQ(zero.find("relative difference"), std::string::npos);
  EXPECT_NE(zero.find("difference: 6.802847 V\n"), std::string::npos);
  in.madelung_source = MadelungSource::cluster;
  EXPECT_NE(check_report(in).find("note: no Ewald sum: the structure is a cluster (no $cell)\n"), std::string::npos);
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
    EXPECT_NEAR(figure(report, "potential at the centre from the point charges"), 27.211386245988 * v, 2e-6) << rcut;
    EXPECT_EQ(figure(report, "dipole moment"), 0.0) << rcut;
  }
}

}  // namespace
}  // namespace kestrin
