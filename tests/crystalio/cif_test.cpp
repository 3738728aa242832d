// The CIF reader in process (it needs gemmi, so it is built with
// kestrin-import): published structures to their cells and whole unit cells,
// the warnings it leaves in the crystal, and the refusals with their messages.
#include "crystalio/cif.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "crystalio/crystal_expect.h"
#include "crystalio/rutile_poscar.h"

namespace kestrin::crystalio {
namespace {

using fixtures::rutile_a, fixtures::rutile_c, fixtures::rutile_u;

std::string data(const std::string& name) {
  std::ifstream in(std::string(KESTRIN_SOURCE_DIR) + "/tests/import/data/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string with(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  if (at == std::string::npos) throw std::runtime_error("fixture lacks " + from);
  return s.replace(at, from.size(), to);
}

// Lengths from the file's figures; the divisions by kestrin's factor and
// the cosines of the angles cost a few units of the last place.
constexpr double room = 1e-9;

// Each wanted ion matches exactly one of the crystal's, in whatever order
// the group's operators gave them.
void expect_same_ions(const Crystal& c, const std::vector<IonExpect>& want) {
  ASSERT_EQ(c.ions.size(), want.size());
  std::vector<bool> taken(c.ions.size(), false);
  for (const IonExpect& w : want) {
    int found = 0;
    for (std::size_t n = 0; n < c.ions.size(); ++n) {
      const Ion& ion = c.ions[n];
      bool same = ion.el == w.el && ion.label == w.label && !taken[n];
      for (int k = 0; k < 3 && same; ++k) same = std::fabs(ion.xyz[k] * bohr_to_angstrom - w.xyz[k]) < room;
      if (same) {
        taken[n] = true;
        ++found;
      }
    }
    EXPECT_EQ(found, 1) << w.el << " " << w.label << " at " << w.xyz[0] << " " << w.xyz[1] << " " << w.xyz[2];
  }
}

// P 42/m n m has 16 operators: Ti on 2a (site symmetry of order 8) gives 2
// ions, O on 4f (order 4) gives 4; the other 14 + 12 images are duplicates.
TEST(ReadCif, RutileToItsWholeCell) {
  const Crystal c = read_cif(data("rutile.cif"), {});
  EXPECT_EQ(c.format, "CIF");
  EXPECT_EQ(c.spacegroup, "P 42/m n m (136)");
  EXPECT_EQ(c.merged, 26);
  EXPECT_EQ(c.notes, (std::vector<std::string>{"data block rutile"}));
  EXPECT_EQ(c.warnings, std::vector<std::string>{});
  const double a = rutile_a, cc = rutile_c, u = rutile_u;
  const double want_cell[3][3] = {{a, 0, 0}, {0, a, 0}, {0, 0, cc}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.cell[i][k] * bohr_to_angstrom, want_cell[i][k], room);
  expect_same_ions(c, {{"Ti", "Ti1", "", {0, 0, 0}},
                       {"Ti", "Ti1", "", {a / 2, a / 2, cc / 2}},
                       {"O", "O1", "", {u * a, u * a, 0}},
                       {"O", "O1", "", {(1 - u) * a, (1 - u) * a, 0}},
                       {"O", "O1", "", {(0.5 + u) * a, (0.5 - u) * a, cc / 2}},
                       {"O", "O1", "", {(0.5 - u) * a, (0.5 + u) * a, cc / 2}}});
  // The file's oxidation numbers, Ti4+ 4 and O2- -2.
  for (const Ion& ion : c.ions) EXPECT_EQ(ion.ox, ion.el == "Ti" ? 4.0 : -2.0) << ion.label;
}

// Hexagonal axes: a along x, b at 120 degrees in the xy plane, c along z.
// R -3 c on hexagonal axes holds 6 formula units: 12 Al and 18 O.
TEST(ReadCif, CorundumOnHexagonalAxes) {
  const Crystal c = read_cif(data("corundum.cif"), {});
  const double a = 4.7602, cc = 12.9933;
  const double want_cell[3][3] = {{a, 0, 0}, {-a / 2, a * std::sqrt(3.0) / 2, 0}, {0, 0, cc}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.cell[i][k] * bohr_to_angstrom, want_cell[i][k], room);
  long al = 0, o = 0;
  for (const Ion& ion : c.ions) (ion.el == "Al" ? al : o) += 1;
  EXPECT_EQ(al, 12);
  EXPECT_EQ(o, 18);
  // Number 167 in the International Tables, on its hexagonal axes.
  EXPECT_EQ(c.spacegroup, "R -3 c:H (167)");
}

TEST(ReadCif, OddSitesReadWithAWarning) {
  const std::string dots = with(with(data("rutile.cif"), "Ti1 Ti4+ 0 0 0 1", "Ti1 Ti4+ . . . 1"), "0.30478(6) 0 1",
                                "0.30478(6) . 1");
  const Crystal c = read_cif(dots, {});
  EXPECT_EQ(c.warnings, (std::vector<std::string>{"coordinate '.' read as 0 in sites Ti1, O1"}));
  EXPECT_EQ(c.ions.size(), 6u);
}

TEST(ReadCif, RefusalsSayWhat) {
  struct Case {
    const char* label;
    std::string text;
    std::string block;
    std::string message;
  };
  const std::string rutile = data("rutile.cif");
  const std::string two = rutile + with(data("corundum.cif"), "data_corundum", "data_c2");
  const Case cases[] = {
      {"no_sites", "data_x\n_cell_length_a 4\n", "", "no data block with atom sites (_atom_site_fract_x)"},
      {"two_blocks", two, "", "several data blocks with atom sites: rutile c2; choose one with --block"},
      {"block_missing", rutile, "zz", "no data block 'zz'"},
      {"cell_length_missing", with(rutile, "_cell_length_b 4.5937(1)\n", ""), "", "no _cell_length_b"},
      {"cell_length_negative", with(rutile, "_cell_length_a 4.5937(1)", "_cell_length_a -4"), "",
       "_cell_length_a: '-4' is not a positive number"},
      {"unknown_coordinate", with(rutile, "Ti1 Ti4+ 0 0 0", "Ti1 Ti4+ 0 ? 0"), "",
       "site Ti1: _atom_site_fract_y '?' is not a number"},
      {"two_sites_one_position", with(rutile, "Ti1 Ti4+ 0 0 0 1\n", "Ti1 Ti4+ 0 0 0 1\nSn1 Sn4+ 0.5 0.5 0.5 1\n"), "",
       "sites Ti1 and Sn1 lie on one position (closer than the merge tolerance)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CifOptions opt;
    opt.block = c.block;
    EXPECT_EQ(input_error([&] { read_cif(c.text, opt); }), c.message);
  }
}

}  // namespace
}  // namespace kestrin::crystalio
