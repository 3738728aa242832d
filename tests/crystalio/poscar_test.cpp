// The POSCAR reader in process: rutile in each form the format allows, read
// to the published cell and positions, and the refusals with their messages.
#include "crystalio/poscar.h"

#include <gtest/gtest.h>

#include "crystalio/crystal_expect.h"
#include "crystalio/rutile_poscar.h"

namespace kestrin::crystalio {
namespace {

using fixtures::rutile_a, fixtures::rutile_c, fixtures::rutile_u;

// Rutile's ions in Angstrom from the published fractions; `ti` and `o` the
// symbols they are read as.
std::vector<IonExpect> rutile_ions(const std::string& ti = "Ti", const std::string& o = "O") {
  const double a = rutile_a, c = rutile_c, u = rutile_u;
  return {{ti, "", "", {0, 0, 0}},
          {ti, "", "", {a / 2, a / 2, c / 2}},
          {o, "", "", {u * a, u * a, 0}},
          {o, "", "", {(1 - u) * a, (1 - u) * a, 0}},
          {o, "", "", {(0.5 + u) * a, (0.5 - u) * a, c / 2}},
          {o, "", "", {(0.5 - u) * a, (0.5 + u) * a, c / 2}}};
}

const std::array<Row, 3> rutile_cell = {{{rutile_a, 0, 0}, {0, rutile_a, 0}, {0, 0, rutile_c}}};

std::string with(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  if (at == std::string::npos) throw std::runtime_error("fixture lacks " + from);
  return s.replace(at, from.size(), to);
}

// Within 1e-9 Angstrom where the file gives the figures as they are; the
// volume form takes a cube root of a volume given to 11 digits.
constexpr double exact_room = 1e-9, volume_room = 1e-6;

struct ReadCase {
  const char* label;
  std::string text;
  std::vector<std::string> species;
  std::vector<IonExpect> ions;
  double room;
};

TEST(ReadPoscar, RutileInEveryForm) {
  const std::string direct = fixtures::rutile_direct_lines();
  const ReadCase cases[] = {
      {"vasp5", fixtures::rutile_poscar(), {}, rutile_ions(), exact_room},
      {"vasp4_with_species", fixtures::rutile_poscar_vasp4(), {"Ti", "O"}, rutile_ions(), exact_room},
      {"species_override_the_line", fixtures::rutile_poscar(), {"Sn", "O"}, rutile_ions("Sn"), exact_room},
      // VASP names its potentials so; the element is the part before '_'.
      {"potential_names", with(fixtures::rutile_poscar(), "Ti O\n", "Ti_pv O_s\n"), {}, rutile_ions(), exact_room},
      // Cartesian positions scale with the scale factor, as the lattice does:
      // u a / 2 = 0.700033943 exactly.
      {"cartesian_scale_2",
       "rutile\n2.0\n  2.29685 0 0\n  0 2.29685 0\n  0 0 1.47935\nTi O\n2 4\nCartesian\n0 0 0\n"
       "1.148425 1.148425 0.739675\n0.700033943 0.700033943 0\n1.596816057 1.596816057 0\n"
       "1.848458943 0.448391057 0.739675\n0.448391057 1.848458943 0.739675\n",
       {},
       rutile_ions(),
       exact_room},
      {"three_scales_selective",
       "rutile\n4.5937 4.5937 2.9587\n  1 0 0\n  0 1 0\n  0 0 1\nTi O\n2 4\nSelective dynamics\nDirect\n"
       "0 0 0 F F F\n0.5 0.5 0.5 T T T\n0.30478 0.30478 0 T T F\n0.69522 0.69522 0 T T F\n"
       "0.80478 0.19522 0.5 T T T\n0.19522 0.80478 0.5 T T T\n",
       {},
       rutile_ions(),
       exact_room},
      // A negative scale is the volume, 4.5937^2 x 2.9587 cubic Angstrom,
      // and c / a = 0.644077758.
      {"volume_scale",
       "rutile\n-62.434696957\n  1 0 0\n  0 1 0\n  0 0 0.644077758\nTi O\n2 4\nDirect\n" + direct,
       {},
       rutile_ions(),
       volume_room},
      // What follows the positions (a CONTCAR's velocities) is not read.
      {"contcar_tail", fixtures::rutile_poscar() + "\n  0.1 0.2 0.3\n  x y z\n", {}, rutile_ions(), exact_room},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.label);
    expect_crystal(read_poscar(c.text, c.species), {"POSCAR", false, rutile_cell, c.ions, {}, {}}, c.room);
  }
}

TEST(ReadPoscar, DeuteriumIsHydrogenMarkedAsSuch) {
  const Crystal c = read_poscar("LiD\n1.0\n4 0 0\n0 4 0\n0 0 4\nLi D\n1 1\nDirect\n0 0 0\n0.5 0.5 0.5\n", {});
  ASSERT_EQ(c.ions.size(), 2u);
  EXPECT_EQ(c.ions[1].el, "H");
  EXPECT_EQ(c.ions[1].isotope, "D");
}

TEST(ReadPoscar, RefusalsSayWhatAndWhere) {
  struct Case {
    const char* label;
    std::string text;
    std::vector<std::string> species;
    std::string message;
  };
  const std::string r = fixtures::rutile_poscar();
  const Case cases[] = {
      {"vasp4_without_species", fixtures::rutile_poscar_vasp4(), {},
       "a VASP 4 file names no species: give them with --species, e.g. --species Ti,O"},
      {"one_position_short", r.substr(0, r.rfind('\n', r.size() - 2) + 1), {},
       "the counts on line 7 add up to 6 ions, but the file ends after 5 position lines"},
      {"word_in_lattice", with(r, "0 4.5937 0", "0 4.59x7 0"), {}, "line 4: '4.59x7' is not a number"},
      {"more_species_than_counts", r, {"Ti", "O", "N"}, "line 7: 2 ion counts for 3 species"},
      {"not_an_element", with(r, "Ti O\n", "Ti Xq\n"), {}, "line 6: 'Xq' is not an element symbol"},
      {"species_option_not_an_element", r, {"Ti", "Oo"}, "--species: 'Oo' is not an element symbol"},
      {"zero_scale", with(r, "\n1.0\n", "\n0.0\n"), {}, "line 2: a scale factor must be positive"},
      {"flat_lattice", with(r, "0 0 2.9587", "0 0 0"), {}, "the lattice vectors span no volume"},
      {"two_numbers_for_a_position", with(r, "0.19522 0.80478 0.5\n", "0.19522 0.80478\n"), {},
       "line 14: expected a position, found '0.19522 0.80478'"},
      {"two_scale_factors", with(r, "\n1.0\n", "\n1.0 1.0\n"), {}, "line 2: the scale line holds one or three numbers"},
      {"ends_in_the_lattice", "rutile\n1.0\n4 0 0\n", {}, "ends before its lattice vectors"},
      {"over_500_ions", with(r, "2 4\n", "2 600\n"), {}, "the cell has 602 ions; kestrin takes at most 500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(input_error([&] { read_poscar(c.text, c.species); }), c.message);
  }
}

}  // namespace
}  // namespace kestrin::crystalio
