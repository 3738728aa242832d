// End-to-end runs on the real crystals of examples/. Every expectation is built
// here from the published lattice constants and site coordinates (Wyckoff
// positions and symmetry operations), never from the tool's own output: the
// first coordination shells, the full set of images within the cutoff found by
// brute force over lattice translations, the charges, the cell's neutrality.

#include <gtest/gtest.h>

#include "example_crystals.h"
#include "example_run.h"

namespace {

// ---------------------------------------------------------------------------
// The runs: each example with a cutoff (Bohr) wide enough to reach an image of
// every ion of the cell, so that all charges show in the report.

struct Case {
  std::string file;
  std::string cutoff;
};

void PrintTo(const Case& c, std::ostream* os) { *os << "kestrin " << c.file << " " << c.cutoff; }

const Case kCases[] = {
    {"rocksalt_mgo.coord", "8"},  // the README's first command
    {"rocksalt_mgo.coord", "16"},
    {"fluorite_caf2.coord", "14"},
    {"perovskite_srtio3_ti.coord", "12"},
    {"perovskite_srtio3_sr.coord", "12"},
    {"wurtzite_zno.coord", "12"},
    {"rutile_tio2_hirshfeld.coord", "12"},
    {"monoclinic_zro2.coord", "12"},
    {"garnet_yag_ce.coord", "23"},
    {"cluster_ce_caf2.coord", "8"},
    {"cluster_ce_caf2.coord", "95"},  // reaches the images of the 100 Bohr box
};

class ExampleCrystal : public ::testing::TestWithParam<Case> {
 protected:
  const Crystal& xtal() const { return crystal(GetParam().file); }
  double rcut() const { return std::strtod(GetParam().cutoff.c_str(), nullptr); }

  // One run per case, shared by the tests of that case.
  const ToolRun& result() const {
    static std::map<std::string, ToolRun> runs;
    const std::string key = GetParam().file + " " + GetParam().cutoff;
    auto it = runs.find(key);
    if (it == runs.end()) it = runs.emplace(key, run_example(GetParam().file, GetParam().cutoff)).first;
    return it->second;
  }
};

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.file.substr(0, info.param.file.find('.')) + "_" + info.param.cutoff;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// The example file holds the structure built here from its lattice constants:
// the same cell, the same centre ion, and the same ions up to lattice vectors.
TEST_P(ExampleCrystal, FileHoldsTheCrystallographicStructure) {
  const Structure want = xtal().build();
  const Structure got = read_example(GetParam().file);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(norm(got.cell[i] - want.cell[i]), 0.0, 1e-8) << "lattice vector " << i + 1;
  }
  ASSERT_EQ(got.ions.size(), want.ions.size());
  EXPECT_EQ(got.ions[0].sym, want.ions[0].sym) << "centre ion";
  EXPECT_NEAR(norm(got.ions[0].pos - want.ions[0].pos), 0.0, 1e-8) << "centre ion";
  std::vector<bool> used(want.ions.size(), false);
  for (std::size_t i = 0; i < got.ions.size(); ++i) {
    bool matched = false;
    for (std::size_t j = 0; j < want.ions.size() && !matched; ++j) {
      if (used[j] || want.ions[j].sym != got.ions[i].sym) continue;
      const Vec d = got.ions[i].pos - want.ions[j].pos;
      if (xtal().periodic ? is_lattice_vector(want, d) : norm(d) < 1e-8) used[j] = matched = true;
    }
    EXPECT_TRUE(matched) << "ion " << i + 1 << " " << got.ions[i].sym << " is not a site of the crystal";
  }
}

// The run ends normally and the report has its three blocks.
TEST_P(ExampleCrystal, RunCompletesWithTheThreeBlocks) {
  const ToolRun& run = result();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.parse_error, "") << run.out;
  const std::string centre = read_example(GetParam().file).ions[0].sym;
  const std::string centre2 = centre.size() == 1 ? centre + " " : centre;
  ASSERT_GE(run.header.size(), 14u);
  EXPECT_EQ(run.header.substr(run.header.size() - 14), "radius from " + centre2);
  EXPECT_EQ(run.centre_line.substr(0, 2), centre2);
  if (!xtal().periodic) {
    EXPECT_NE(run.out.find("Warning, no cell vectors: cluster data are given in "), std::string::npos);
  }
}

// The first coordination shells around the centre ion, in order, with the
// counts and radii of crystallography.
TEST_P(ExampleCrystal, FirstShellsAroundTheCentreIon) {
  const ToolRun& run = result();
  ASSERT_EQ(run.parse_error, "") << run.out << run.err;
  std::size_t k = 0;
  for (const Shell& shell : xtal().first_shells()) {
    if (shell.angstrom > rcut() * kAngstromPerBohr) break;
    SCOPED_TRACE(::testing::Message() << shell.count << " " << shell.sym << " at " << shell.angstrom << " A");
    ASSERT_LE(k + shell.count, run.ligands.size());
    for (int n = 0; n < shell.count; ++n, ++k) {
      const Ligand& g = run.ligands[k];
      EXPECT_EQ(g.sym, shell.sym) << "rank " << k + 1;
      EXPECT_NEAR(norm(g.offset) * kAngstromPerBohr, shell.angstrom, 1e-6) << "rank " << k + 1;
      EXPECT_NEAR(g.distance_angstrom, shell.angstrom, 1e-3) << "rank " << k + 1;
    }
  }
  EXPECT_GT(k, 0u);
}

// Every image within the cutoff, counted here by brute force over lattice
// translations, appears exactly once, under the right ion, in distance order;
// the three blocks describe the same ligands.
TEST_P(ExampleCrystal, EveryImageWithinTheCutoffOnce) {
  const ToolRun& run = result();
  ASSERT_EQ(run.parse_error, "") << run.out << run.err;
  const Structure s = xtal().build();
  const Structure file = read_example(GetParam().file);
  const auto want = images_within(s, rcut());
  for (const Image& im : images_within(s, rcut() + 1e-5))
    ASSERT_GT(std::fabs(im.r - rcut()), 1e-6) << "an image lies on the cutoff; pick another";
  ASSERT_EQ(run.ligands.size(), want.size());

  std::vector<bool> used(want.size(), false);
  double last_key = 0;
  for (std::size_t k = 0; k < run.ligands.size(); ++k) {
    const Ligand& g = run.ligands[k];
    SCOPED_TRACE(::testing::Message() << "rank " << k + 1 << " " << g.sym);
    EXPECT_EQ(g.rank, static_cast<int>(k) + 1);
    // Same ligand in all three blocks.
    EXPECT_EQ(g.coord_sym, g.sym);
    EXPECT_EQ(g.feff_sym, g.sym);
    EXPECT_NEAR(norm(g.angstrom - kAngstromPerBohr * g.offset), 0.0, 2e-6);
    EXPECT_NEAR(norm(g.feff_angstrom - g.angstrom), 0.0, 1e-9);
    // The printed distance is the key: the geometric one plus a small positive increment.
    const double r = norm(g.offset);
    EXPECT_GE(g.feff_distance - kAngstromPerBohr * r, -1e-6);
    EXPECT_LE(g.feff_distance - kAngstromPerBohr * r, kAngstromPerBohr * 0.00026 + 1e-6);
    EXPECT_NEAR(g.distance_bohr, r, 0.005 + 0.00026);
    EXPECT_GE(g.feff_distance, last_key);
    last_key = g.feff_distance;
    // The offset is the named ion's position moved by a lattice vector.
    ASSERT_GE(g.ion, 1);
    ASSERT_LE(g.ion, static_cast<int>(file.ions.size()));
    EXPECT_EQ(file.ions[g.ion - 1].sym, g.sym);
    EXPECT_TRUE(is_lattice_vector(s, file.ions[0].pos + g.offset - file.ions[g.ion - 1].pos, 1e-8));
    // And it is one of the images found here, not found twice.
    bool matched = false;
    for (std::size_t j = 0; j < want.size() && !matched; ++j)
      if (!used[j] && want[j].sym == g.sym && norm(want[j].offset - g.offset) < 1e-6) used[j] = matched = true;
    EXPECT_TRUE(matched) << "offset " << g.offset.x << " " << g.offset.y << " " << g.offset.z;
  }
  // Images at one geometric distance come in the alphabetical order of their
  // first letter.
  for (std::size_t k = 1; k < run.ligands.size(); ++k) {
    const Ligand &a = run.ligands[k - 1], &b = run.ligands[k];
    if (std::fabs(norm(a.offset) - norm(b.offset)) < 1e-8) {
      EXPECT_LE(a.sym[0], b.sym[0]) << "ranks " << k << " and " << k + 1;
    }
  }
}

// Every ion carries the charge of its oxidation state (or of the file's
// Hirshfeld block), and the charges of the cell add up to zero.
TEST_P(ExampleCrystal, ChargesAndNeutralCell) {
  const ToolRun& run = result();
  ASSERT_EQ(run.parse_error, "") << run.out << run.err;
  const auto& charge = xtal().charge;
  const Structure file = read_example(GetParam().file);

  double cell_sum = 0;
  for (const Ion& ion : file.ions) cell_sum += charge.at(ion.sym);
  if (xtal().periodic) {
    EXPECT_NEAR(cell_sum, 0.0, 1e-9) << "the crystal itself is not neutral";
  }

  std::map<int, double> by_ion;
  for (const Ligand& g : run.ligands) {
    EXPECT_NEAR(g.q, charge.at(g.sym), 5e-4) << g.sym << " at rank " << g.rank;
    by_ion[g.ion] = g.q;
  }
  if (xtal().periodic) {
    ASSERT_EQ(by_ion.size(), file.ions.size()) << "some ion of the cell has no image within the cutoff";
    double sum = 0;
    for (const auto& [ion, q] : by_ion) sum += q;
    EXPECT_NEAR(sum, 0.0, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleCrystal, ::testing::ValuesIn(kCases), case_name);

// The README's first command: MgO with 8 Bohr reaches four shells, 32 ions.
TEST(ExampleCrystals, ReadmeCommandReachesFourShellsOfMgO) {
  const ToolRun run = run_example("rocksalt_mgo.coord", "8");
  ASSERT_EQ(run.parse_error, "") << run.out << run.err;
  EXPECT_EQ(run.ligands.size(), 6u + 12u + 8u + 6u);
  EXPECT_NE(run.out.find("ck_E "), std::string::npos);
  EXPECT_EQ(run.out.find("a wild guess"), std::string::npos) << "MgO needs no guessed charges";
}

// Charges the tool had to infer: the neutralising share goes to the ions
// without a formal charge, and the Hirshfeld block replaces formal charges.
TEST(ExampleCrystals, ChargeLinesOnTheConsole) {
  const ToolRun guessed = run_example("garnet_yag_ce.coord", "6");
  EXPECT_NE(guessed.out.find("a wild guess for the charges is used\n please edit ligands.dat file if necessary\n"),
            std::string::npos)
      << guessed.out;
  const ToolRun hirshfeld = run_example("rutile_tio2_hirshfeld.coord", "6");
  EXPECT_NE(hirshfeld.out.find("Hirshfeld charges Ti    0.840\n"), std::string::npos) << hirshfeld.out;
  EXPECT_EQ(hirshfeld.out.find("ck_E "), std::string::npos);
}

// The space-group tables used above make the right numbers of sites, and the
// garnet's cation polyhedra have the textbook bond lengths.
TEST(ExampleCrystals, GarnetSitesFromTheSpaceGroup) {
  const std::vector<Vec> centring = {Vec{0, 0, 0}, Vec{0.5, 0.5, 0.5}};
  EXPECT_EQ(orbit({0.125, 0, 0.25}, kIa3d, centring).size(), 24u);
  EXPECT_EQ(orbit({0, 0, 0}, kIa3d, centring).size(), 16u);
  EXPECT_EQ(orbit({0.375, 0, 0.25}, kIa3d, centring).size(), 24u);
  EXPECT_EQ(orbit({-0.0306, 0.0512, 0.1500}, kIa3d, centring).size(), 96u);
  const Structure s = garnet_yag_ce();
  ASSERT_EQ(s.ions.size(), 160u);
  const auto shells = nearest_shells(s, 2.6);
  ASSERT_EQ(shells.size(), 2u);
  EXPECT_EQ(shells[0].sym, "O");
  EXPECT_EQ(shells[0].count, 4);
  EXPECT_NEAR(shells[0].angstrom, 2.30, 0.01);
  EXPECT_EQ(shells[1].sym, "O");
  EXPECT_EQ(shells[1].count, 4);
  EXPECT_NEAR(shells[1].angstrom, 2.43, 0.01);
  EXPECT_EQ(monoclinic_zro2().ions.size(), 12u);
  const auto zr = nearest_shells(monoclinic_zro2(), 2.5);
  int coordination = 0;
  for (const Shell& sh : zr) coordination += sh.sym == "O" ? sh.count : 0;
  EXPECT_EQ(coordination, 7);
}

}  // namespace
