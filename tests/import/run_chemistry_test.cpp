// From published structures through kestrin-import and kestrin to the
// centre's first shell. The expected shells are the bond lengths the papers
// cited in each input give (checked by hand from their cell parameters), not
// values taken from a run of this code.
#include <gtest/gtest.h>

#include "crystalio/rutile_poscar.h"
#include "import/import_run.h"

namespace kestrin::proc {
namespace {

struct ShellCase {
  std::string label;
  std::string input;  // a file under tests/import/data, or the text of one
  std::string name;   // the name the text is written under; empty: `input` is a data file
  std::vector<std::string> args;
  int ions;
  std::string centre;  // element symbol of the centre ion
  int count;
  std::string neighbours;
  double r;  // Angstrom
};

void PrintTo(const ShellCase& c, std::ostream* os) { *os << c.label; }

// Rutile (tests/crystalio/rutile_poscar.h): each O has two Ti at 1.9486 and one
// at 1.9800.

// Cartesian positions scale with the scale factor, as the lattice does.
const char* const rutile_cartesian = R"(rutile TiO2, Cartesian, scale 2
2.0
  2.29685 0 0
  0 2.29685 0
  0 0 1.47935
Ti O
2 4
Cartesian
0 0 0
1.148425 1.148425 0.739675
0.700033943 0.700033943 0
1.596816057 1.596816057 0
1.848458943 0.448391057 0.739675
0.448391057 1.848458943 0.739675
)";

const char* const rutile_selective_three_scales = R"(rutile TiO2, three scale factors, selective dynamics
4.5937 4.5937 2.9587
  1 0 0
  0 1 0
  0 0 1
Ti O
2 4
Selective dynamics
Direct
0 0 0 F F F
0.5 0.5 0.5 T T T
0.30478 0.30478 0 T T F
0.69522 0.69522 0 T T F
0.80478 0.19522 0.5 T T T
0.19522 0.80478 0.5 T T T
)";

// A negative scale is the cell volume: 4.5937^2 x 2.9587 cubic Angstrom.
const std::string rutile_volume = "rutile TiO2, scale as volume\n-62.434696957\n  1 0 0\n  0 1 0\n  0 0 0.644077758\n"
                                  "Ti O\n2 4\nDirect\n" +
                                  fixtures::rutile_direct_lines();

// A CONTCAR: velocities and a predictor block follow the positions.
const char* const rutile_contcar = R"(rutile TiO2
   1.00000000000000
     4.5937000000000001    0.0000000000000000    0.0000000000000000
     0.0000000000000000    4.5937000000000001    0.0000000000000000
     0.0000000000000000    0.0000000000000000    2.9587000000000000
   Ti   O
     2     4
Direct
  0.0000000000000000  0.0000000000000000  0.0000000000000000
  0.5000000000000000  0.5000000000000000  0.5000000000000000
  0.3047800000000000  0.3047800000000000  0.0000000000000000
  0.6952200000000000  0.6952200000000000  0.0000000000000000
  0.8047800000000000  0.1952200000000000  0.5000000000000000
  0.1952200000000000  0.8047800000000000  0.5000000000000000

  0.00000000E+00  0.00000000E+00  0.00000000E+00
  0.00000000E+00  0.00000000E+00  0.00000000E+00
  0.00000000E+00  0.00000000E+00  0.00000000E+00
  0.00000000E+00  0.00000000E+00  0.00000000E+00
  0.00000000E+00  0.00000000E+00  0.00000000E+00
  0.00000000E+00  0.00000000E+00  0.00000000E+00

  0.00000000E+00
  2
  0
)";

// Wurtzite ZnO (Kisi, Elcombe, Acta Cryst. C45, 1867, 1989): a = 3.2496,
// c = 5.2042, u = 0.3819; Zn-O 1.9743 (x3), 1.9875 (x1). Cartesian Angstrom.
const char* const zno_extxyz = R"(4
Lattice="3.2496 0.0 0.0 -1.6248 2.8142361521 0.0 0.0 0.0 5.2042" Properties=species:S:1:pos:R:3:forces:R:3 pbc="T T T"
Zn 0.0000000000 1.8761574348 0.0000000000 0 0 0
Zn 1.6248000000 0.9380787174 2.6021000000 0 0 0
O  0.0000000000 1.8761574348 1.9874839800 0 0 0
O  1.6248000000 0.9380787174 4.5895839800 0 0 0
)";

// YAG with its table number alone: I a -3 d has a single setting.
std::string yag_number_only() {
  std::string s = read_file(data_path("yag.cif"));
  const std::string name = "_space_group_name_H-M_alt 'I a -3 d'\n";
  s.erase(s.find(name), name.size());
  return s;
}

// Rutile and corundum in one file: --block picks one.
std::string two_blocks() {
  std::string s = read_file(data_path("rutile.cif")) + read_file(data_path("corundum.cif"));
  const std::string name = "data_corundum";
  return s.replace(s.find(name), name.size(), "data_c2");
}

// A one-ion frame before the ZnO frame.
std::string second_frame() { return std::string("1\nfirst frame\nNa 0 0 0\n") + zno_extxyz; }

// Most cases hold elements outside kestrin's formal charges and take its
// neutralising guess (--charges=formal): the shells do not depend on charges.
class ImportShell : public ::testing::TestWithParam<ShellCase> {};

TEST_P(ImportShell, FirstShellAndIonCountAsPublished) {
  const ShellCase& c = GetParam();
  TempDir dir;
  std::string in = data_path(c.input);
  if (!c.name.empty()) {
    write_file(dir / c.name, c.input);
    in = c.name;
  }
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"-o", "s.coord", in});
  const Result imp = run_import(dir.path(), args);
  ASSERT_EQ(imp.status, 0) << imp.err;
  EXPECT_TRUE(imp.clean_end()) << imp.err;
  const Shell s = first_shell(dir, "s.coord", "5");
  EXPECT_EQ(s.ions, c.ions);
  EXPECT_NE(s.console.find("radius from " + c.centre), std::string::npos) << s.console.substr(0, 400);
  EXPECT_EQ(s.count, c.count);
  EXPECT_EQ(s.elements, c.neighbours);
  EXPECT_NEAR(s.r, c.r, shell_room);
}

INSTANTIATE_TEST_SUITE_P(
    Structures, ImportShell,
    ::testing::Values(
        ShellCase{"rutile_cif_loop", "rutile.cif", "", {"--charges=formal"}, 6, "Ti", 4, "O", 1.9486},
        ShellCase{"rutile_hall_symbol", "rutile_hall.cif", "", {"--charges=formal"}, 6, "Ti", 4, "O", 1.9486},
        ShellCase{"zno_cif_loop", "zno_wurtzite.cif", "", {"--charges=formal"}, 4, "Zn", 3, "O", 1.9743},
        ShellCase{"zno_oxygen_centre", "zno_wurtzite.cif", "", {"--charges=formal", "--centre", "O"}, 4, "O", 3, "Zn", 1.9743},
        ShellCase{"corundum_hm_name_hexagonal", "corundum.cif", "", {"--charges=formal"}, 30, "Al", 3, "O", 1.855},
        ShellCase{"corundum_hm_name_rhombohedral", "corundum_rhombohedral.cif", "", {"--charges=formal"}, 10, "Al", 3, "O", 1.855},
        // The README's example, with the README's options.
        ShellCase{"readme_example", "../../../examples/corundum_al2o3.cif", "", {"--charges=oxidation"}, 30, "Al", 3,
                  "O", 1.855},
        ShellCase{"co3o4_loop_tetrahedral", "co3o4_loop.cif", "", {"--charges=formal", "--centre=Co1"}, 56, "Co", 4, "O", 1.928},
        ShellCase{"co3o4_loop_octahedral", "co3o4_loop.cif", "", {"--charges=formal", "--centre=Co2"}, 56, "Co", 6, "O", 1.917},
        ShellCase{"co3o4_name_octahedral", "co3o4_name.cif", "", {"--charges=formal", "--center", "Co2"}, 56, "Co", 6, "O", 1.917},
        ShellCase{"co3o4_name_by_index", "co3o4_name.cif", "", {"--charges=formal", "--centre", "9"}, 56, "Co", 6, "O", 1.917},
        ShellCase{"yag_yttrium", "yag.cif", "", {"--charges=formal"}, 160, "Y", 4, "O", 2.303},
        ShellCase{"yag_table_number_of_one_setting", yag_number_only(), "yag.cif", {"--charges=formal"}, 160, "Y", 4, "O", 2.303},
        ShellCase{"yag_octahedral_al", "yag.cif", "", {"--charges=formal", "--centre=Al1"}, 160, "Al", 6, "O", 1.937},
        ShellCase{"yag_tetrahedral_al", "yag.cif", "", {"--charges=formal", "--centre=Al2"}, 160, "Al", 4, "O", 1.761},
        ShellCase{"partial_occupancy_majority", "ferropericlase.cif", "", {"--occupancy=majority"}, 8, "Mg", 6, "O",
                  2.106},
        ShellCase{"poscar_vasp5_direct", fixtures::rutile_poscar(), "POSCAR", {"--charges=formal"}, 6, "Ti", 4, "O", 1.9486},
        ShellCase{"poscar_vasp4_species", fixtures::rutile_poscar_vasp4(), "POSCAR",
                  {"--charges=formal", "--species=Ti,O"}, 6, "Ti", 4, "O", 1.9486},
        ShellCase{"poscar_cartesian_scaled", rutile_cartesian, "rutile.vasp", {"--charges=formal"}, 6, "Ti", 4, "O", 1.9486},
        ShellCase{"poscar_three_scales_selective", rutile_selective_three_scales, "POSCAR", {"--charges=formal"}, 6, "Ti", 4, "O",
                  1.9486},
        ShellCase{"poscar_volume_scale", rutile_volume, "POSCAR", {"--charges=formal"}, 6, "Ti", 4, "O", 1.9486},
        ShellCase{"contcar_velocities", rutile_contcar, "CONTCAR", {"--charges=formal", "--centre", "O"}, 6, "O", 2, "Ti", 1.9486},
        ShellCase{"extended_xyz", zno_extxyz, "zno.xyz", {"--charges=formal"}, 4, "Zn", 3, "O", 1.9743},
        ShellCase{"extended_xyz_second_frame", second_frame(), "two.xyz", {"--charges=formal", "--frame=2"}, 4, "Zn", 3, "O", 1.9743},
        ShellCase{"cif_block_chosen", two_blocks(), "two.cif", {"--charges=formal", "--block", "c2"}, 30, "Al", 3, "O", 1.855}),
    [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace kestrin::proc
