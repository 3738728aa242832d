// What a site of a real file can be besides a plain atom: deuterium and
// tritium, a dummy placeholder, a coordinate written '.'; a symmetry given
// by the triclinic group numbers alone; and ions that sit closer than
// chemistry allows.
#include <gtest/gtest.h>

#include "import/import_run.h"

namespace kestrin::proc {
namespace {

std::string replace(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  if (at == std::string::npos) throw std::runtime_error("fixture lacks " + from);
  return s.replace(at, from.size(), to);
}

// kestrin's first shell around the centre of s.coord, cutoff 5 Bohr.
void expect_first_shell(const TempDir& dir, int ions, int count, const std::string& elements, double r) {
  const Shell s = first_shell(dir, "s.coord", "5");
  EXPECT_EQ(s.ions, ions);
  EXPECT_EQ(s.count, count);
  EXPECT_EQ(s.elements, elements);
  EXPECT_NEAR(s.r, r, shell_room);
}

// LiD on the rock-salt cell, a = 4.07: Li-D 2.035 (x6) = a/2.
std::string lid_cif(const std::string& columns, const std::string& li, const std::string& d) {
  return "data_lid\n_cell_length_a 4.07\n_cell_length_b 4.07\n_cell_length_c 4.07\n_cell_angle_alpha 90\n"
         "_cell_angle_beta 90\n_cell_angle_gamma 90\n_space_group_name_H-M_alt 'F m -3 m'\nloop_\n" +
         columns + li + "\n" + d + "\n";
}
const std::string label_type = "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                               "_atom_site_fract_z\n";
const std::string label_only = "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";

const char* const lid_poscar = "LiD\n1.0\n4.07 0 0\n0 4.07 0\n0 0 4.07\nLi D\n4 4\nDirect\n0 0 0\n0.5 0.5 0\n"
                               "0.5 0 0.5\n0 0.5 0.5\n0.5 0.5 0.5\n0 0 0.5\n0 0.5 0\n0.5 0 0\n";
const char* const lit_xyz = "8\nLattice=\"4.07 0 0 0 4.07 0 0 0 4.07\"\nLi 0 0 0\nLi 2.035 2.035 0\n"
                            "Li 2.035 0 2.035\nLi 0 2.035 2.035\nt 2.035 2.035 2.035\nt 0 0 2.035\nt 0 2.035 0\n"
                            "t 2.035 0 0\n";

struct IsotopeCase {
  std::string label;
  std::string content;
  std::string name;
  std::vector<std::string> args;
  std::string note;  // the header comment on the isotope
};

void PrintTo(const IsotopeCase& c, std::ostream* os) { *os << c.label; }

class ImportIsotopes : public ::testing::TestWithParam<IsotopeCase> {};

// Before: "site D1: no element symbol in 'D1'" and the like.
TEST_P(ImportIsotopes, WrittenAsHydrogenWithAComment) {
  const IsotopeCase& c = GetParam();
  TempDir dir;
  write_file(dir / c.name, c.content);
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"-o", "s.coord", c.name});
  const Result imp = run_import(dir.path(), args);
  ASSERT_EQ(imp.status, 0) << imp.err;
  EXPECT_EQ(imp.err, "");
  const std::string out = read_file(dir / "s.coord");
  EXPECT_NE(out.find("\n# " + c.note + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n# formula: Li4 H4\n"), std::string::npos) << out;
  expect_first_shell(dir, 8, 6, "H", 2.035);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ImportIsotopes,
    ::testing::Values(
        IsotopeCase{"cif_type_symbol", lid_cif(label_type, "Li1 Li 0 0 0", "D1 D 0.5 0.5 0.5"), "lid.cif",
                    {"--charge", "Li=1", "--charge", "D=-1"}, "D written as H: 4 ions"},
        IsotopeCase{"cif_label_only", lid_cif(label_only, "Li1 0 0 0", "D1 0.5 0.5 0.5"), "lid.cif",
                    {"--charge", "Li=1", "--charge", "D=-1"}, "D written as H: 4 ions"},
        IsotopeCase{"cif_oxidation_in_symbol", lid_cif(label_type, "Li1 Li1+ 0 0 0", "D1 D1- 0.5 0.5 0.5"),
                    "lid.cif", {"--charges=oxidation"}, "D written as H: 4 ions"},
        IsotopeCase{"cif_tritium_label", lid_cif(label_only, "Li1 0 0 0", "T1 0.5 0.5 0.5"), "lit.cif",
                    {"--charge", "Li=1", "--charge", "T=-1"}, "T written as H: 4 ions"},
        IsotopeCase{"poscar_species", lid_poscar, "POSCAR", {"--charge", "Li=1", "--charge", "H=-1"},
                    "D written as H: 4 ions"},
        IsotopeCase{"xyz_species", lit_xyz, "lit.xyz", {"--charges=guess"}, "T written as H: 4 ions"}),
    [](const auto& info) { return info.param.label; });

TEST(ImportSites, ALabelThatOnlyStartsWithDIsNoIsotope) {
  TempDir dir;
  write_file(dir / "x.cif", lid_cif(label_only, "Li1 0 0 0", "Dx1 0.5 0.5 0.5"));
  const Result imp = run_import(dir.path(), {"x.cif"});
  EXPECT_EQ(imp.status, 1);
  EXPECT_EQ(imp.err, "kestrin-import: x.cif: site Dx1: no element symbol in 'Dx1'\n");
}

std::string rutile() { return read_file(data_path("rutile.cif")); }

// A placeholder at -1 -1 -1 (on Ti) with occupancy 5, as some programs write.
// Before: "sites on one position with occupancies adding up to more than 1".
std::string rutile_with_dummy() {
  std::string s = replace(rutile(), "_atom_site_occupancy\n", "_atom_site_occupancy\n_atom_site_calc_flag\n");
  s = replace(s, "Ti1 Ti4+ 0 0 0 1\n", "Ti1 Ti4+ 0 0 0 1 d\n");
  s = replace(s, "0.30478(6) 0 1\n", "0.30478(6) 0 1 d\nH8 H -1 -1 -1 5 dum\nQ9 Q 0.1 0.1 0.1 1 DUM\n");
  return s;
}

// Zero written as '.' in Ti1 (all three) and in O1's z.
// Before: "site Ti1: _atom_site_fract_x '.' is not a number".
std::string rutile_with_dots() {
  std::string s = replace(rutile(), "Ti1 Ti4+ 0 0 0 1", "Ti1 Ti4+ . . . 1");
  return replace(s, "0.30478(6) 0 1", "0.30478(6) . 1");
}

struct SiteCase {
  std::string label;
  std::string content;
  std::string warning;  // the one line on standard error, after "warning: "
};

void PrintTo(const SiteCase& c, std::ostream* os) { *os << c.label; }

class ImportOddSites : public ::testing::TestWithParam<SiteCase> {};

TEST_P(ImportOddSites, ReadWithOneWarningNamingTheSites) {
  const SiteCase& c = GetParam();
  TempDir dir;
  write_file(dir / "r.cif", c.content);
  const Result imp = run_import(dir.path(), {"--charges=oxidation", "-o", "s.coord", "r.cif"});
  ASSERT_EQ(imp.status, 0) << imp.err;
  EXPECT_EQ(imp.err, "kestrin-import: r.cif: warning: " + c.warning + "\n");
  EXPECT_NE(read_file(dir / "s.coord").find("\n# " + c.warning + "\n"), std::string::npos);
  expect_first_shell(dir, 6, 4, "O", 1.9486);
}

INSTANTIATE_TEST_SUITE_P(
    Rutile, ImportOddSites,
    ::testing::Values(SiteCase{"dummy_sites", rutile_with_dummy(),
                               "dummy sites skipped (_atom_site_calc_flag dum): H8, Q9"},
                      SiteCase{"dot_coordinates", rutile_with_dots(), "coordinate '.' read as 0 in sites Ti1, O1"}),
    [](const auto& info) { return info.param.label; });

// Na and Cl on general positions of a cubic cell, a = 5.64: P -1 doubles
// each, P 1 keeps them. Before: "space group number 2 alone does not tell
// its setting".
std::string triclinic(const std::string& number) {
  return "data_t\n_cell_length_a 5.64\n_cell_length_b 5.64\n_cell_length_c 5.64\n_cell_angle_alpha 90\n"
         "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_Int_Tables_number " +
         number +
         "\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
         "Na1 0.25 0.25 0.25\nCl1 0.25 0.25 0.75\n";
}

TEST(ImportSites, TriclinicGroupNumbersAlone) {
  struct Case {
    std::string number, group;
    int ions;
  };
  for (const Case& c : {Case{"1", "P 1 (1)", 2}, Case{"2", "P -1 (2)", 4}}) {
    TempDir dir;
    write_file(dir / "t.cif", triclinic(c.number));
    const Result imp = run_import(dir.path(), {"t.cif"});
    ASSERT_EQ(imp.status, 0) << imp.err;
    EXPECT_EQ(imp.err, "");
    EXPECT_NE(imp.out.find("\n# space group: " + c.group + ", from the space group number " + c.number + "\n"),
              std::string::npos)
        << imp.out;
    EXPECT_EQ(coor_ions(imp.out), c.ions);
  }
}

struct ContactCase {
  std::string label;
  std::string ions;  // XYZ ion lines in a cubic cell of 10 Angstrom
  std::vector<std::string> args;
  std::vector<std::string> warnings;  // after "warning: "
};

void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.label; }

class ImportContacts : public ::testing::TestWithParam<ContactCase> {};

TEST_P(ImportContacts, EveryPairTooCloseForItsChemistry) {
  const ContactCase& c = GetParam();
  TempDir dir;
  const long n = std::count(c.ions.begin(), c.ions.end(), '\n');
  write_file(dir / "c.xyz", std::to_string(n) + "\nLattice=\"10 0 0 0 10 0 0 0 10\"\n" + c.ions);
  std::vector<std::string> args = c.args;
  args.push_back("c.xyz");
  const Result imp = run_import(dir.path(), args);
  ASSERT_EQ(imp.status, 0) << imp.err;
  std::string expected;
  for (const std::string& w : c.warnings) expected += "kestrin-import: c.xyz: warning: " + w + "\n";
  EXPECT_EQ(imp.err, expected);
}

// Covalent radii (Cordero et al., Dalton Trans. 2008, 2832): O 0.66, C 0.73,
// N 0.71, Na 1.66, K 2.03, Ti 1.60.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ImportContacts,
    ::testing::Values(
        // O-O 1.04 = 0.79 of 1.32: what --occupancy=majority made of K2SO4.
        // Before: no warning (the one rule was 0.5 Angstrom).
        ContactCase{"oxide_ions_in_a_row",
                    "Na 5 5 5\nNa 5 5 0\nO 0 0 0\nO 1.04 0 0\nO 2.08 0 0\n",
                    {},
                    {"ions 3 (O) and 4 (O) are 1.0400 Angstrom apart, both negative, within the sum of their covalent "
                     "radii, 1.3200",
                     "ions 4 (O) and 5 (O) are 1.0400 Angstrom apart, both negative, within the sum of their covalent "
                     "radii, 1.3200"}},
        // Peroxide O-O 1.49 lies beyond the sum.
        ContactCase{"peroxide", "Na 5 5 5\nNa 5 5 0\nO 0 0 0\nO 1.49 0 0\n", {}, {}},
        // Cyanide C-N 1.15 = 0.80 of 1.44, opposite charges: a real bond.
        ContactCase{"cyanide", "Na 5 5 5\nC 0 0 0\nN 1.15 0 0\n",
                    {"--charge", "Na=1", "--charge", "C=2", "--charge", "N=-3"}, {}},
        // The same pair both negative is not.
        ContactCase{"cyanide_both_negative", "Na 5 5 5\nC 0 0 0\nN 1.15 0 0\n",
                    {"--charge", "Na=1", "--charge", "C=-0.5", "--charge", "N=-0.5"},
                    {"ions 2 (C) and 3 (N) are 1.1500 Angstrom apart, both negative, within the sum of their "
                     "covalent radii, 1.4400"}},
        // Ti-Ti 2.96 across a shared edge, as in rutile: under the sum 3.20,
        // but cations are held to the 0.7 rule only.
        ContactCase{"cations_sharing_an_edge", "Ti 0 0 0\nTi 2.96 0 0\nO 5 5 5\nO 5 0 5\nO 0 5 5\nO 5 5 0\n",
                    {"--charges=formal"}, {}},
        // K-O 1.0 = 0.37 of 2.69, whatever the charges.
        ContactCase{"any_pair_far_too_close", "K 0 0 0\nO 1 0 0\nK 5 5 5\nO 5 5 0\n", {},
                    {"ions 1 (K) and 2 (O) are 1.0000 Angstrom apart, less than 0.7 of the sum of their covalent "
                     "radii, 2.6900"}}),
    [](const auto& info) { return info.param.label; });

// K2SO4's disordered sulphate in miniature: two O sites of occupancy 1/3
// 1.04 Angstrom apart, each kept whole by --occupancy=majority. Both the
// occupancy warnings and the contact come out.
TEST(ImportSites, MajorityOnSplitSitesWarnsOfTheOccupancyAndTheContact) {
  TempDir dir;
  write_file(dir / "k.cif",
             "data_k\n_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\n_cell_angle_alpha 90\n"
             "_cell_angle_beta 90\n_cell_angle_gamma 90\nloop_\n_space_group_symop_operation_xyz\nx,y,z\n"
             "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
             "_atom_site_occupancy\nK1 0 0 0 1\nK2 0.5 0 0 1\nO1 0.5 0.5 0.5 0.3333\nO2 0.604 0.5 0.5 0.3333\n");
  const Result imp = run_import(dir.path(), {"--occupancy=majority", "k.cif"});
  ASSERT_EQ(imp.status, 0) << imp.err;
  const std::string w = "kestrin-import: k.cif: warning: ";
  EXPECT_EQ(imp.err, w + "occupancy: site O1 0.3333 kept as full; dropped vacancy\n" + w +
                         "occupancy: site O2 0.3333 kept as full; dropped vacancy\n" + w +
                         "ions 3 (O, site O1) and 4 (O, site O2) are 1.0400 Angstrom apart, both negative, within "
                         "the sum of their covalent radii, 1.3200\n");
}

}  // namespace
}  // namespace kestrin::proc
