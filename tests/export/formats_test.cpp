// Each format against a stored output for the first shells of rock-salt MgO
// (kestrin, examples/rocksalt_mgo.coord, cutoff 8 Bohr: 32 ligands). The
// stored files were checked by hand against each format's rules: orca and
// xtb start with the count 32; orca is `q x y z` in Angstrom, xtb the same
// lines with a hardness of 99; nwchem is a `bq units angstrom` block of `x y z q` closed by `end`;
// turbomole is `$point_charges`, `x y z q` in Bohr, `$end`; gaussian bare
// `x y z q` lines in Angstrom, ended by the blank line that closes its
// section; psi4 a comment, `kestrin_charges = QMMM()`, 32
// `kestrin_charges.extern.addCharge(q, x, y, z)` lines in Bohr and the
// EXTERN option set; the first O at (0, -3.9797648046, 0) Bohr is
// (0, -2.1060000000, 0) Angstrom (3.9797648046 x 0.529177 = 2.10600000000381);
// xyz has 33 atoms with the centre Mg first, charge 2 (its images among the
// ligands are ions 1), distance 2.106079 for the O shell (tie-break included,
// as the feff block prints it); feff opens with TITLE, EDGE K, S02 1.0,
// CONTROL 1 1 1 1 1 1 and PRINT 0 0 0 0 0 0; its potentials are 0 Mg (Z 12),
// 1 O (Z 8), 2 Mg (Z 12); two comment lines follow ATOMS, then the absorber.
#include <gtest/gtest.h>

#include "export/export_run.h"

namespace kestrin::exporter {
namespace {

using proc::export_data;
using proc::read_file;
using proc::run_export;

TEST(ExportFormats, RockSaltShellMatchesStoredOutput) {
  proc::TempDir dir;
  for (const char* f : {"orca", "nwchem", "turbomole", "gaussian", "xtb", "psi4", "xyz", "feff"}) {
    const proc::Result r = run_export(dir.path(), {"--to", f, export_data("mgo_8.dat").string()});
    EXPECT_EQ(r.status, 0) << f;
    EXPECT_EQ(r.err, "") << f;
    EXPECT_EQ(r.out, read_file(export_data(std::string("mgo_8.") + f))) << f;
  }
}

// A position too wide for the Angstrom columns (-10583.54 Angstrom) comes
// from the $coordinates block, which still holds it (-20000 Bohr).
TEST(ExportFormats, OverflowedFieldIsTakenFromTheOtherBlock) {
  proc::TempDir dir;
  const proc::Result r = run_export(dir.path(), {"--to=orca", export_data("wide_cell.dat").string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, read_file(export_data("wide_cell.orca")));
}

TEST(ExportFormats, ValueNoBlockHoldsOrSymbolThatIsNoElement) {
  proc::TempDir dir;
  std::string wide = read_file(export_data("wide_cell.dat"));
  // Ligand 1's x overflowed in the Angstrom blocks; take it from the Bohr one too.
  const std::size_t at = wide.find("-20000.0000000000");
  ASSERT_NE(at, std::string::npos);
  wide.replace(at - 3, 20, std::string(20, '*'));
  proc::write_file(dir / "no_x.dat", wide);

  std::string mgo = read_file(export_data("mgo_8.dat"));
  for (std::size_t p = 0; (p = mgo.find("Mg", p)) != std::string::npos; p += 2) mgo.replace(p, 2, "Xq");
  proc::write_file(dir / "xq.dat", mgo);

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--to", "xtb", "no_x.dat"}, "kestrin-export: no_x.dat: line 7: ligand 1: its x is too wide for every block\n"},
      {{"--to", "feff", "xq.dat"}, "kestrin-export: xq.dat: the centre's symbol Xq is not an element\n"},
      // Every other format takes any symbol.
      {{"--to", "orca", "xq.dat"}, ""},
  };
  for (const Case& c : cases) {
    const proc::Result r = run_export(dir.path(), c.args);
    EXPECT_EQ(r.err, c.err) << c.args[1];
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1) << c.args[1];
  }
}

}  // namespace
}  // namespace kestrin::exporter
