#include "cluster/shells.h"

#include <gtest/gtest.h>

#include <cmath>

#include "export/export_run.h"
#include "structure/units.h"

namespace kestrin::exporter {
namespace {

// Ligands on the x axis at the given distances (Angstrom), in that order:
// sites 1, 2, ...
Cluster on_axis(const std::vector<double>& ang) {
  Cluster f;
  f.sites.push_back(centre_site("Mg", 2));
  for (double d : ang) {
    Site e;
    e.el = "O";
    e.bohr = {d / bohr_to_angstrom, 0, 0};
    f.sites.push_back(e);
  }
  return f;
}

TEST(QmSplit, ShellsAreNeverCut) {
  // Ligands 1, 3 and 4 form one shell whose distances differ below the
  // tolerance of 1e-5 Angstrom (as rounding leaves equal distances of a
  // skewed cell); ligand 2 is a shell of its own 2e-5 further out; ligand 5
  // is nearer, and kestrin's order, with its tie-break, is not the order of
  // the geometric distances.
  const Cluster f = on_axis({2.0, 2.000029, 2.000004, 2.000008, 1.99});
  struct Case {
    double r;
    std::vector<std::size_t> qm;
  };
  const Case cases[] = {
      {1.98, {}},
      {1.99, {5}},
      {1.99995, {5}},
      {1.999995, {1, 3, 4, 5}},   // within the tolerance of the shell's nearest
      {2.000002, {1, 3, 4, 5}},   // the boundary falls inside the shell: all of it
      {2.000006, {1, 3, 4, 5}},
      {2.000015, {1, 3, 4, 5}},   // past the shell, before the next
      {2.000029, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    const QmSplit s = split_qm(f, c.r);
    EXPECT_EQ(s.qm, c.qm) << c.r;
    EXPECT_EQ(s.qm.size() + s.rest.size(), f.ligands()) << c.r;
  }
}

// End to end on rock salt: the boundary at 2.106 Angstrom, the distance of
// the six O of the first shell as printed (their positions give
// 2.10600000000381), takes all six;
// the centre's charge (+2, from its images) and the six O give -10, the
// 12 + 6 Mg and 8 O outside +20.
TEST(QmSplit, WritesTheRegionAndReportsBothParts) {
  proc::TempDir dir;
  const proc::Result r =
      proc::run_export(dir.path(), {"--to", "orca", "--qm", "2.106", "--qm-out", "qm.xyz", "-o", "pc.txt",
                                    proc::export_data("mgo_8.dat").string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "quantum region: 7 atoms (the centre and 6 ligands), total charge -10.000 e\n"
            "point charges: 26, total charge 20.000 e\n");
  EXPECT_EQ(proc::read_file(dir / "qm.xyz"),
            "7\n"
            "quantum region around Mg, total charge -10.000 e\n"
            "Mg        0.0000000000        0.0000000000        0.0000000000\n"
            "O         0.0000000000       -2.1060000000        0.0000000000\n"
            "O         0.0000000000        0.0000000000       -2.1060000000\n"
            "O         0.0000000000        2.1060000000        0.0000000000\n"
            "O        -2.1060000000        0.0000000000        0.0000000000\n"
            "O         2.1060000000        0.0000000000        0.0000000000\n"
            "O         0.0000000000        0.0000000000        2.1060000000\n");
  const std::string pc = proc::read_file(dir / "pc.txt");
  EXPECT_EQ(pc.substr(0, pc.find('\n')), "26");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"pc.txt", "qm.xyz"}));
}

}  // namespace
}  // namespace kestrin::exporter
