// The XYZ reader in process: extended XYZ gives a cell, plain XYZ a
// cluster; frames, column orders, symbols in any case, and the refusals.
#include "crystalio/xyz.h"

#include <gtest/gtest.h>

#include "crystalio/crystal_expect.h"

namespace kestrin::crystalio {
namespace {

// Positions are read in Angstrom and divided once by kestrin's factor.
constexpr double room = 1e-12;

const std::array<Row, 3> cube_4 = {{{4, 0, 0}, {0, 4, 0}, {0, 0, 4}}};

struct ReadCase {
  const char* label;
  std::string text;
  int frame;
  CrystalExpect want;
};

TEST(ReadXyz, CellsClustersAndFrames) {
  const std::string nacl = "2\nLattice=\"4 0 0 0 4 0 0 0 4\" Properties=species:S:1:pos:R:3:forces:R:3\n"
                           "Na 0 0 0 0.1 0.2 0.3\nCl 2 2 2 0 0 0\n";
  const ReadCase cases[] = {
      {"extended_with_forces", nacl, 1,
       {"extended XYZ", false, cube_4, {{"Na", "", "", {0, 0, 0}}, {"Cl", "", "", {2, 2, 2}}}, {}, {}}},
      // Keys in any case; the position columns before the species.
      {"pos_before_species", "1\nlattice=\"4 0 0 0 4 0 0 0 4\" properties=pos:R:3:species:S:1\n1 2 3 Na\n", 1,
       {"extended XYZ", false, cube_4, {{"Na", "", "", {1, 2, 3}}}, {}, {}}},
      // Symbols in any case are the element's.
      {"plain_cluster", "2\na cluster\nna 0 0 0\nCL 1 2.5 -3\n", 1,
       {"XYZ", true, {}, {{"Na", "", "", {0, 0, 0}}, {"Cl", "", "", {1, 2.5, -3}}}, {}, {}}},
      {"second_frame", "1\nfirst\nNa 0 0 0\n2\nsecond\nK 1 1 1\nBr 3 3 3\n", 2,
       {"XYZ", true, {}, {{"K", "", "", {1, 1, 1}}, {"Br", "", "", {3, 3, 3}}}, {"frame 2"}, {}}},
      {"deuterium", "2\nLiD\nLi 0 0 0\nD 1 0 0\n", 1,
       {"XYZ", true, {}, {{"Li", "", "", {0, 0, 0}}, {"H", "", "D", {1, 0, 0}}}, {}, {}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.label);
    expect_crystal(read_xyz(c.text, c.frame), c.want, room);
  }
}

TEST(ReadXyz, RefusalsSayWhatAndWhere) {
  struct Case {
    const char* label;
    std::string text;
    int frame;
    std::string message;
  };
  const Case cases[] = {
      {"frame_beyond", "1\nx\nNa 0 0 0\n", 3, "frame 3 asked for, but the file holds 1"},
      {"no_count", "x\ny\n", 1, "line 1: expected the ion count, found 'x'"},
      {"lattice_of_eight", "1\nLattice=\"4 0 0 0 4 0 0 0\"\nNa 0 0 0\n", 1, "Lattice= needs 9 numbers, found 8"},
      {"flat_lattice", "1\nLattice=\"4 0 0 0 4 0 0 0 0\"\nNa 0 0 0\n", 1, "the Lattice vectors span no volume"},
      {"unclosed_quote", "1\nLattice=\"4 0 0\nNa 0 0 0\n", 1, "comment line: an unclosed quote after lattice="},
      {"ions_short", "3\nx\nNa 0 0 0\nCl 1 1 1\n", 1, "the ion count says 3, but the file ends after 2 ion lines"},
      {"not_an_element", "1\nx\nQq 0 0 0\n", 1, "line 3: 'Qq' is not an element symbol"},
      {"word_for_a_coordinate", "1\nx\nNa 0 0 two\n", 1, "line 3: 'two' is not a number"},
      {"too_few_columns", "1\nx\nNa 0 0\n", 1, "line 3: too few columns for an ion"},
      {"no_pos_column", "1\nLattice=\"4 0 0 0 4 0 0 0 4\" Properties=species:S:1\nNa\n", 1,
       "Properties=species:S:1: no species or no pos column"},
      {"pos_of_two", "1\nProperties=species:S:1:pos:R:2\nNa 0 0\n", 1, "Properties=species:S:1:pos:R:2: pos needs 3 columns"},
      {"over_500_ions", "501\nx\n", 1, "the cell has 501 ions; kestrin takes at most 500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(input_error([&] { read_xyz(c.text, c.frame); }), c.message);
  }
}

// The images about ion 1 in kestrin's 100 Bohr cube: the Cl 30 Bohr along x
// has an image at -70, nearer than ion 1's own at 100; the ions themselves
// are not images.
TEST(ReadXyz, ClusterImageGapInTheBox) {
  Crystal c;
  c.cluster = true;
  c.ions = {{"Na", "", {0, 0, 0}}, {"Cl", "", {30, 0, 0}}};
  EXPECT_DOUBLE_EQ(cluster_image_gap(c, 0), 70.0);
  c.ions[1].xyz = {80, 0, 0};  // its image at -20
  EXPECT_DOUBLE_EQ(cluster_image_gap(c, 0), 20.0);
}

}  // namespace
}  // namespace kestrin::crystalio
