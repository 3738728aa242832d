// kestrin-export's point-charge files run in xtb, NWChem and psi4 around
// the quantum region it splits off, each input completed as the manual
// says; each program's count and total of the charges are those of
// --check, and the energy of the centre's nucleus in them is its charge
// times the potential --check prints. MgO, and SrTiO3 about Sr (10 e left
// on it by def2-ECP's 28-electron core).
#include <gtest/gtest.h>

#include "quantum_codes.h"

namespace kestrin::codes {
namespace {

// Hartree in eV (CODATA 2018), as --check's volts are.
constexpr double hartree_ev = 27.211386245988;

struct Crystal {
  const char* file;
  const char* centre;
  int nuclear_charge;  // the centre's under def2-SVP
  const char* ecp;     // NWChem's ecp block, or empty
};

const Crystal crystals[] = {
    {"rocksalt_mgo.coord", "Mg", 12, ""},
    {"perovskite_srtio3_sr.coord", "Sr", 10, "ecp\n Sr library def2-ecp\nend\n"},
};

fs::path example(const std::string& name) { return fs::path(KESTRIN_SOURCE_DIR) / "examples" / name; }

// kestrin's ligands.dat at 14 Bohr, then kestrin-export's file `out` for
// `format` with the quantum region within `qm` Angstrom; returns --check's
// report (on standard error, beside the split's summary).
std::string split(const fs::path& dir, const Crystal& c, const std::string& format, const std::string& qm,
                  const std::string& out) {
  const proc::Result k = proc::run(dir, {example(c.file).string(), "14"});
  EXPECT_EQ(k.status, 0) << k.err;
  proc::Options o;
  o.program = KESTRIN_EXPORT_BIN;
  const proc::Result r = proc::run(dir,
                                   {"--to", format, "--qm", qm, "--qm-out", "qm.xyz", "--check", "--structure",
                                    example(c.file).string(), "-o", out, "ligands.dat"},
                                   o);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.err;
}

// The quantum region's total charge from qm.xyz's comment ("total charge -10 e").
long qm_charge(const fs::path& dir) {
  return std::lround(after(proc::read_file(dir / "qm.xyz"), "total charge"));
}

double centre_energy(const std::string& check, const Crystal& c) {
  return c.nuclear_charge * after(check, "potential at the centre from the point charges:") / hartree_ev;
}

// The file in Angstrom with `interface=orca` in $embedding, as the manual
// gives it: xtb's gradients show the charges where kestrin put them.
TEST(ExportInCodes, XtbPutsTheChargesWhereKestrinDid) {
  KESTRIN_NEED_CODE(xtb, "xtb", "xtb");
  for (const Crystal& c : crystals) {
    SCOPED_TRACE(c.file);
    proc::TempDir d;
    const std::string check = split(d.path(), c, "xtb", "2.8", "pc.xtb");
    proc::write_file(d.path() / "xcontrol", "$chrg " + std::to_string(qm_charge(d.path())) +
                                                "\n$embedding\n   input=pc.xtb\n   interface=orca\n$end\n");
    const proc::Result r = run(d.path(), xtb, {"qm.xyz", "--gfn", "2", "--input", "xcontrol", "--grad"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("normal termination of xtb"), std::string::npos) << r.err;
    EXPECT_EQ(after(r.out, "-> # point charges"), after(check, "point charges:"));
    expect_close(after(r.out, "-> sum of PC"), after(check, "total charge:"), "sum of the charges");
    expect_xtb_read_angstrom(d.path(), "pc.xtb");
  }
}

TEST(ExportInCodes, NwchemReadsTheBqBlock) {
  KESTRIN_NEED_CODE(nwchem, "nwchem", "nwchem");
  for (const Crystal& c : crystals) {
    SCOPED_TRACE(c.file);
    proc::TempDir d;
    const std::string check = split(d.path(), c, "nwchem", "1.0", "pc.nw");
    const Atoms atoms = read_xyz(proc::read_file(d.path() / "qm.xyz"));
    ASSERT_EQ(atoms.el.size(), 1u);
    const std::string input = "start cluster\ncharge " + std::to_string(qm_charge(d.path())) +
                              "\ngeometry units angstrom noautoz nocenter noautosym\n " + c.centre +
                              " 0 0 0\nend\nbasis spherical\n * library def2-svp\nend\n" + c.ecp +
                              "dft\n xc pbe0\n iterations 200\nend\n" + proc::read_file(d.path() / "pc.nw") +
                              "task dft energy\n";
    proc::write_file(d.path() / "in.nw", input);
    const proc::Result r = run(d.path(), nwchem, {"in.nw"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("failed"), std::string::npos);
    EXPECT_NE(r.out.find("Total DFT energy"), std::string::npos);
    EXPECT_EQ(after(r.out, "Number of centers:"), after(check, "point charges:"));
    expect_close(after(r.out, "Total Bq charge:"), after(check, "total charge:"), "total bq charge");
    expect_close(after(r.out, "Bq nuclear interaction energy"), centre_energy(check, c), "nucleus in the bq field");
  }
}

// The charges in Bohr and the molecule too (`units bohr`), as the file's
// first line asks.
TEST(ExportInCodes, Psi4ReadsTheExternalCharges) {
  KESTRIN_NEED_CODE(psi4, "psi4", "psi4");
  for (const Crystal& c : crystals) {
    SCOPED_TRACE(c.file);
    proc::TempDir d;
    const std::string check = split(d.path(), c, "psi4", "1.0", "pc.psi4");
    const std::string input = "molecule {\n" + std::to_string(qm_charge(d.path())) + " 1\n" + c.centre +
                              " 0 0 0\nunits bohr\nno_com\nno_reorient\nsymmetry c1\n}\n" +
                              proc::read_file(d.path() / "pc.psi4") + "energy('pbe0/def2-svp')\n";
    proc::write_file(d.path() / "in.dat", input);
    const proc::Result r = run(d.path(), psi4, {"in.dat", "in.out"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string log = proc::read_file(d.path() / "in.out");
    EXPECT_NE(log.find("Psi4 exiting successfully"), std::string::npos);
    const std::vector<double> q = psi4_listed_charges(log);
    EXPECT_EQ(static_cast<double>(q.size()), after(check, "point charges:"));
    EXPECT_NEAR(sum(q), after(check, "total charge:"), 5e-6 * static_cast<double>(q.size()));
    expect_close(after(log, "Additional nuclear repulsion ="), centre_energy(check, c), "nucleus in the external charges");
  }
}

}  // namespace
}  // namespace kestrin::codes
