// kestrin-embed's files for each code in process, byte for byte, on a
// hand-made array: Mg at the centre, O at +-4 Bohr along x (the quantum
// region with it), a boundary Mg at (4, 4, 0) Bohr and a fitted O at
// (0, 0, 8) Bohr. 4 Bohr is 4 x 0.529177 = 2.116708 Angstrom by kestrin's
// factor, 8 Bohr 4.233416.
#include "embed/codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "thrown.h"

namespace kestrin::embed {
namespace {

constexpr int decimals = 10;  // the positions' as ligands.dat's Bohr block holds them
constexpr uint64_t one_bohr = 10000000000;  // 1 Bohr in units of the last decimal

Site ligand(const std::string& el, int x, int y, int z, double q) {
  Site e;
  e.el = el;
  const int bohr[3] = {x, y, z};
  for (int k = 0; k < 3; ++k) {
    e.bohr[k] = bohr[k];
    e.printed[k] = {static_cast<uint64_t>(std::abs(bohr[k])) * one_bohr, bohr[k] < 0, decimals};
    e.in_bohr[k] = true;
  }
  e.q = q;
  return e;
}

struct Made {
  Array a;
  Zones z;
  std::vector<double> q;
};

Made made() {
  Made m;
  m.a.cluster.sites = {centre_site("Mg", 2), ligand("O", 4, 0, 0, -2), ligand("O", -4, 0, 0, -2),
                       ligand("Mg", 4, 4, 0, 2), ligand("O", 0, 0, 8, -2)};
  const double b = 0.529177;
  m.a.pos = {{0, 0, 0}, {4 * b, 0, 0}, {-4 * b, 0, 0}, {4 * b, 4 * b, 0}, {0, 0, 8 * b}};
  m.a.q = {2, -2, -2, 2, -2};
  m.a.ion = {0, 1, 1, 0, 1};
  m.a.dist = {0, 4 * b, 4 * b, 4 * std::sqrt(2.0) * b, 8 * b};
  m.a.radius = 8 * b;
  m.z.of = {Zone::qm, Zone::qm, Zone::qm, Zone::boundary, Zone::zone3};
  m.z.qm = {0, 1, 2};
  m.z.boundary = {3};
  m.z.zone3 = {4};
  m.q = {2, -2, -2, 2, -1.25};  // the fit moved the outer O
  return m;
}

Skeleton skeleton(Code code) {
  Skeleton s;
  s.code = code;
  s.charge = -2;  // 2 - 2 x 2
  s.mult = 1;
  s.ecp = {{"Mg", "SDD"}};
  return s;
}

// A position in 19 columns after its blank, as every writer lines them up.
std::string p(const std::string& v) { return " " + std::string(19 - v.size(), ' ') + v; }

const std::string zero = "0.0000000000", ang4 = "2.1167080000", ang8 = "4.2334160000";

using Files = std::vector<std::pair<std::string, std::string>>;

Files files_of(Code code) {
  const Made m = made();
  Files out;
  for (const OutFile& f : code_files(m.a, m.z, m.q, skeleton(code))) out.emplace_back(f.name, f.text);
  return out;
}

// ORCA: the boundary Mg is a capped ion in the input, not a point charge.
TEST(CodeFiles, Orca) {
  const Files want = {
      {"orca.inp", "! PBE0 def2-SVP\n%pointcharges \"orca.pc\"\n* xyz -2 1\n"
                   "Mg" + p(zero) + p(zero) + p(zero) + "\n"
                   "O " + p(ang4) + p(zero) + p(zero) + "\n"
                   "O " + p("-" + ang4) + p(zero) + p(zero) + "\n"
                   "Mg> 2" + p(ang4) + p(ang4) + p(zero) + " NewECP \"SDD\" end\n"
                   "*\n"},
      {"orca.pc", "1\n     -1.25" + p(zero) + p(zero) + p(ang8) + "\n"},
  };
  EXPECT_EQ(files_of(Code::orca), want);
}

// xtb: both outer ions are point charges, charge first, then the hardness 99.
TEST(CodeFiles, Xtb) {
  const Files want = {
      {"xcontrol", "$chrg -2\n$spin 0\n$embedding\n   input=xtb.pc\n   interface=orca\n$end\n"
                   "# run: xtb qm.xyz --gfn 2 --input xcontrol\n"},
      {"xtb.pc", "2\n"
                 "         2" + p(ang4) + p(ang4) + p(zero) + " 99\n"
                 "     -1.25" + p(zero) + p(zero) + p(ang8) + " 99\n"},
  };
  EXPECT_EQ(files_of(Code::xtb), want);
}

// Turbomole: Bohr throughout, $coord lines end with the lower-case symbol.
TEST(CodeFiles, Turbomole) {
  const std::string bohr4 = "4.0000000000", bohr8 = "8.0000000000";
  const Files want = {
      {"coord", "$coord\n" + p(zero) + p(zero) + p(zero) + "  mg\n" + p(bohr4) + p(zero) + p(zero) + "  o\n" +
                    p("-" + bohr4) + p(zero) + p(zero) + "  o\n$end\n"},
      {"point_charges", "$point_charges\n" + p(bohr4) + p(bohr4) + p(zero) + "          2\n" + p(zero) + p(zero) +
                            p(bohr8) + "      -1.25\n$end\n"},
      {"control.add", "$point_charges file=point_charges\n# for define: charge -2, multiplicity 1\n"},
  };
  EXPECT_EQ(files_of(Code::turbomole), want);
}

// The larger inputs: their names and the lines that keep the charges where
// they were put.
TEST(CodeFiles, OtherCodesNamesAndHeads) {
  const Files g = files_of(Code::gaussian);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].first, "gaussian.gjf");
  EXPECT_EQ(g[0].second.substr(0, g[0].second.find("O ")),
            "#P PBE1PBE/Def2SVP Charge NoSymm\n\nkestrin-embed cluster\n\n-2 1\nMg" + p(zero) + p(zero) + p(zero) + "\n");
  const Files n = files_of(Code::nwchem);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].first, "nwchem.nw");
  EXPECT_EQ(n[0].second.substr(0, n[0].second.find('\n', 30)),
            "start cluster\ncharge -2\ngeometry units angstrom noautoz nocenter noautosym");
  const Files s = files_of(Code::psi4);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].first, "psi4.dat");
  EXPECT_EQ(s[0].second.substr(0, s[0].second.find('\n', 40)), "# kestrin-embed cluster\nmolecule {\n-2 1\nMg" +
                                                                    p(zero) + p(zero) + p(zero));
}

// 12 + 2 x 8 electrons, and 2 more for the charge -2.
TEST(CodeFiles, ElectronsOfTheQuantumRegion) {
  const Made m = made();
  EXPECT_EQ(electrons(m.a, m.z, -2), 30);
  EXPECT_EQ(electrons(m.a, m.z, 0), 28);
}

TEST(CodeFiles, OrcaBoundaryWithoutPseudopotential) {
  const Made m = made();
  Skeleton s = skeleton(Code::orca);
  s.ecp.clear();
  EXPECT_EQ(test::thrown_with_status([&] { require_ecp(m.a, m.z, s); }),
            "status 2: the boundary ions need a pseudopotential for ORCA: give --ecp EL=NAME for Mg");
  s.code = Code::xtb;  // point charges there: nothing to cap
  EXPECT_EQ(test::thrown_with_status([&] { require_ecp(m.a, m.z, s); }), "");
}

}  // namespace
}  // namespace kestrin::embed
