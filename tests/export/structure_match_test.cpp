#include "export/structure_match.h"

#include <gtest/gtest.h>

#include "export/export_run.h"
#include "report/ligands_file.h"
#include "thrown.h"

namespace kestrin::exporter {
namespace {

// examples/rocksalt_mgo.coord, with charges as a charge block might give them.
Crystal mgo() {
  const double h = 3.9797648046, L = 7.9595296092;
  const char* el[] = {"Mg", "Mg", "Mg", "Mg", "O", "O", "O", "O"};
  const Vec3 xyz[] = {{0, 0, 0}, {0, h, h}, {h, 0, h}, {h, h, 0}, {h, 0, 0}, {h, h, h}, {0, 0, h}, {0, h, 0}};
  const double q[] = {1.83, 1.84, 1.85, 1.86, -1.81, -1.82, -1.87, -1.88};
  Crystal s;
  s.cell = {{{L, 0, 0}, {0, L, 0}, {0, 0, L}}};
  for (int i = 0; i < 8; ++i) {
    Ion ion;
    ion.el = el[i];
    ion.xyz = xyz[i];
    ion.q = q[i];
    s.ions.push_back(ion);
  }
  return s;
}

Cluster report() {
  Cluster f;
  EXPECT_EQ(test::thrown([&] { read_ligands(proc::read_file(proc::export_data("mgo_8.dat")), f); }), "");
  return f;
}

TEST(StructureMatch, ChargesComeFromTheIonOfEachLigand) {
  const Cluster f = report();
  std::vector<double> q;
  ASSERT_EQ(test::thrown([&] { match_structure(f, mgo(), q); }), "");
  EXPECT_EQ(q[0], 1.83);  // the centre's
  // Ligand 1 is ion 8 (O at (0, h, 0)) seen at (0, -h, 0); ligand 27 is ion 1.
  EXPECT_EQ(q[1], -1.88);
  EXPECT_EQ(q[27], 1.83);
  // The same report read from a file where the ions sit one cell away.
  Crystal moved = mgo();
  moved.ions[4].xyz[0] += 2 * 7.9595296092;
  ASSERT_EQ(test::thrown([&] { match_structure(f, moved, q); }), "");
}

TEST(StructureMatch, AStructureThatDidNotMakeTheReportIsRefused) {
  const Cluster f = report();
  struct Case {
    const char* name;
    Crystal s;
    const char* error;
  };
  Case cases[] = {
      {"no ions", mgo(), "the structure file holds no ions"},
      {"another centre", mgo(), "its first ion is O, the report's centre is Mg"},
      {"fewer ions", mgo(), "ligand 1 comes from ion 8, but the structure file has only 7 ions"},
      {"another symbol", mgo(), "ligand 1 is O in the report, ion 8 is S"},
      {"an ion moved", mgo(), "ligand 1 is not an image of ion 8 under a whole lattice translation"},
      {"another cell", mgo(), "ligand 4 is not an image of ion 5 under a whole lattice translation"},
  };
  cases[0].s.ions.clear();
  std::swap(cases[1].s.ions[0].el, cases[1].s.ions[4].el);
  cases[2].s.ions.pop_back();
  cases[3].s.ions[7].el = std::string(1, 'S');
  cases[4].s.ions[7].xyz[1] += 1e-6;  // beyond the ten decimals of the report
  cases[5].s.cell[0][0] *= 1.001;
  for (Case& c : cases) {
    std::vector<double> q;
    EXPECT_EQ(test::thrown([&] { match_structure(f, c.s, q); }), c.error) << c.name;
  }
}

}  // namespace
}  // namespace kestrin::exporter
