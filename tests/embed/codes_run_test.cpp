// kestrin-embed's files run unmodified in the programs they are for, and
// each program's own account of the point charges (their count and total,
// the energy of the quantum nuclei in their field, xtb's gradients on them)
// is the report's. MgO, and SrTiO3 about Sr, whose def2 set has a
// pseudopotential; small arrays so that each run takes seconds.
#include <gtest/gtest.h>

#include "quantum_codes.h"

#ifndef KESTRIN_EMBED_BIN
#error "KESTRIN_EMBED_BIN must name the kestrin-embed executable"
#endif

namespace kestrin::codes {
namespace {

struct Crystal {
  const char* file;
  std::vector<std::string> options;  // centre and charges
  const char* qm;                    // the cluster xtb runs on, Angstrom
};

// MgO6 (10-), and SrO12 (22-) about Sr: both crystals' first shells.
const Crystal crystals[] = {
    {"rocksalt_mgo.coord", {}, "2.2"},
    {"perovskite_srtio3_sr.coord", {"--charges=guess"}, "2.8"},
};

std::string example(const std::string& name) { return std::string(KESTRIN_SOURCE_DIR) + "/examples/" + name; }

// kestrin-embed with a 12 Angstrom array and a 7 Angstrom zone 2 into dir/out.
fs::path embed(const fs::path& dir, const Crystal& c, const std::string& code, const std::string& qm,
               std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {example(c.file), "--qm=" + qm, "--radius=12", "--zone2=7", "--to=" + code, "-o", "out"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.insert(args.end(), extra.begin(), extra.end());
  proc::Options o;
  o.program = KESTRIN_EMBED_BIN;
  o.time_limit_seconds = 120;
  const proc::Result r = proc::run(dir, args, o);
  EXPECT_EQ(r.status, 0) << r.err;
  return dir / "out";
}

double figure(const fs::path& out, const std::string& name) {
  return after(proc::read_file(out / "report.txt"), "\n" + name + ":");
}

// xtb reads the charges in Angstrom (interface=orca): its gradients on
// them show them where kestrin put them.
TEST(EmbedInCodes, XtbPutsTheChargesWhereKestrinDid) {
  KESTRIN_NEED_CODE(xtb, "xtb", "xtb");
  for (const Crystal& c : crystals) {
    SCOPED_TRACE(c.file);
    proc::TempDir d;
    const fs::path out = embed(d.path(), c, "xtb", c.qm);
    const proc::Result r = run(out, xtb, {"qm.xyz", "--gfn", "2", "--input", "xcontrol", "--grad"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("normal termination of xtb"), std::string::npos) << r.err;
    EXPECT_EQ(after(r.out, "-> # point charges"), figure(out, "point charges"));
    expect_close(after(r.out, "-> sum of PC"), figure(out, "point charges' total"), "sum of the charges");
    expect_xtb_read_angstrom(out, "xtb.pc");
  }
}

// NWChem echoes every bq centre and their total, and the energy of the
// nuclei in them (with def2-ECP's core taken off Sr) is the report's.
TEST(EmbedInCodes, NwchemReadsEveryChargeAndThePseudopotential) {
  KESTRIN_NEED_CODE(nwchem, "nwchem", "nwchem");
  for (const Crystal& c : crystals) {
    SCOPED_TRACE(c.file);
    proc::TempDir d;
    const fs::path out = embed(d.path(), c, "nwchem", "1.0");
    const proc::Result r = run(out, nwchem, {"nwchem.nw"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("failed"), std::string::npos);
    EXPECT_NE(r.out.find("Total DFT energy"), std::string::npos) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_NE(r.out.find("Total times"), std::string::npos);
    EXPECT_EQ(after(r.out, "Number of centers:"), figure(out, "point charges"));
    expect_close(after(r.out, "Total Bq charge:"), figure(out, "point charges' total"), "total bq charge");
    expect_close(after(r.out, "Bq nuclear interaction energy"), figure(out, "quantum nuclei in the point charges"),
                 "nuclei in the bq field");
  }
}

// psi4 lists every external charge and adds the nuclei's energy in them
// (with def2-ECP's core taken off Sr) to its nuclear repulsion; the array
// is in Bohr, kestrin's factor apart from the report's CODATA one by 4e-7.
TEST(EmbedInCodes, Psi4ReadsEveryChargeInBohr) {
  KESTRIN_NEED_CODE(psi4, "psi4", "psi4");
  for (const Crystal& c : crystals) {
    SCOPED_TRACE(c.file);
    proc::TempDir d;
    const fs::path out = embed(d.path(), c, "psi4", "1.0");
    const proc::Result r = run(out, psi4, {"psi4.dat", "psi4.out"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string log = proc::read_file(out / "psi4.out");
    EXPECT_NE(log.find("Psi4 exiting successfully"), std::string::npos) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    const std::vector<double> q = psi4_listed_charges(log);
    EXPECT_EQ(static_cast<double>(q.size()), figure(out, "point charges"));
    // Five decimals a charge.
    EXPECT_NEAR(sum(q), figure(out, "point charges' total"), 5e-6 * static_cast<double>(q.size()));
    expect_close(after(log, "Additional nuclear repulsion ="), figure(out, "quantum nuclei in the point charges"),
                 "nuclei in the external potential");
  }
}

}  // namespace
}  // namespace kestrin::codes
