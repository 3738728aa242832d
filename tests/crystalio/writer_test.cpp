// The structure file kestrin-import writes, byte for byte, for a hand-made
// crystal with a cell and charges and for a cluster without them.
#include "crystalio/writer.h"

#include <gtest/gtest.h>

namespace kestrin::crystalio {
namespace {

// `s` right-aligned in the 25 columns a position takes.
std::string col(const std::string& s) { return std::string(25 - s.size(), ' ') + s; }

TEST(FormatKestrin, CellChargesAndEveryHeaderLine) {
  Crystal c;
  c.format = "CIF";
  c.spacegroup = "F m -3 m";
  c.symmetry = "file's operators";
  c.merged = 3;
  // Longer than a line: cut at column 80.
  c.notes = {"data block nacl", "occupancy: " + std::string(80, 'x')};
  c.warnings = {"a warning"};
  // A 10 Bohr cube: 5.29177 Angstrom by kestrin's factor.
  c.cell = {{{10, 0, 0}, {0, 10, 0}, {0, 0, 10}}};
  c.ions = {{"Na", "Na1", {0, 0, 0}}, {"Cl", "Cl1", {5, 5, 5}}};
  const Header h{"nacl.cif", "ion 1 of the source, Na (site Na1)", "--charge"};
  const std::string want =
      "# kestrin structure file written by kestrin-import\n"
      "# source: nacl.cif\n"
      "# format: CIF\n"
      "# data block nacl\n"
      "# occupancy: " + std::string(80 - 13, 'x') + "\n"
      "# a warning\n"
      "# formula: Na1 Cl1\n"
      "# space group: F m -3 m, from the file's operators\n"
      "# images merged as duplicates: 3\n"
      "# cell lengths (Angstrom): a 5.291770, b 5.291770, c 5.291770\n"
      "# cell angles (degrees): alpha 90.0000, beta 90.0000, gamma 90.0000\n"
      "# ions: 2\n"
      "# centre: ion 1 of the source, Na (site Na1)\n"
      "# charges: --charge\n"
      "$cell\n"
      "   " + col("10") + " " + col("0") + " " + col("0") + "\n"
      "   " + col("0") + " " + col("10") + " " + col("0") + "\n"
      "   " + col("0") + " " + col("0") + " " + col("10") + "\n"
      "$coor\n"
      "Na " + col("0") + " " + col("0") + " " + col("0") + "\n"
      "Cl " + col("5") + " " + col("5") + " " + col("5") + "\n"
      "$end\n"
      "kestrin-import charges Hirshfeld (charge block read by kestrin)\n"
      "   ion  element                        charge\n"
      // The charge in columns 41-49, as kestrin reads it.
      "     1  Na" + std::string(30, ' ') + "  1.00000\n"
      "     2  Cl" + std::string(30, ' ') + " -1.00000\n";
  EXPECT_EQ(format_kestrin(c, h, {1.0, -1.0}), want);
}

TEST(FormatKestrin, ClusterWithoutCharges) {
  Crystal c;
  c.format = "XYZ";
  c.cluster = true;
  // 17 significant digits bring the double back: 0.1 is not 1/10, while
  // the double nearest 1e-300 has zeros in its 2nd to 17th digits.
  c.ions = {{"O", "", {0.1, -2.5, 0}}, {"H", "", {1e-300, 0, 1.5e10}}};
  const std::string want =
      "# kestrin structure file written by kestrin-import\n"
      "# source: w.xyz\n"
      "# format: XYZ\n"
      "# formula: O1 H1\n"
      "# no cell: kestrin places the ions in a periodic cube of edge 100 Bohr\n"
      "# ions: 2\n"
      "# centre: ion 1\n"
      "# charges: none\n"
      "$coor\n"
      "O  " + col("0.10000000000000001") + " " + col("-2.5") + " " + col("0") + "\n"
      "H  " + col("1e-300") + " " + col("0") + " " + col("15000000000") + "\n"
      "$end\n";
  EXPECT_EQ(format_kestrin(c, {"w.xyz", "ion 1", "none"}, {}), want);
}

TEST(Formula, ElementsInOrderOfFirstAppearance) {
  Crystal c;
  for (const char* el : {"O", "Ti", "O", "O", "Ti", "O"}) c.ions.push_back({el, "", {}});
  EXPECT_EQ(formula(c), "O4 Ti2");
  EXPECT_EQ(formula(Crystal{}), "");
}

}  // namespace
}  // namespace kestrin::crystalio
