// kestrin-export --to feff within FEFF's default sizes, and read back as the
// common reader of feff.inp reads it.
#include <gtest/gtest.h>

#include <sstream>

#include "export/export_run.h"

namespace kestrin::exporter {
namespace {

using proc::export_data;
using proc::read_file;
using proc::run_export;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The reader in Debian's pymatgen takes the atoms from the third line after
// the first line that mentions ATOMS: that must be the absorber, ipot 0 at
// the origin.
TEST(ExportFeff, AReaderThatSkipsTwoLinesAfterTheCardFindsTheAbsorberFirst) {
  proc::TempDir dir;
  const proc::Result r = run_export(dir.path(), {"--to", "feff", export_data("mgo_8.dat").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  std::size_t card = 0;
  while (card < lines.size() && lines[card].find("ATOMS") == std::string::npos) ++card;
  ASSERT_LT(card + 3, lines.size());
  EXPECT_EQ(lines[card], "ATOMS");
  std::istringstream absorber(lines[card + 3]);
  double x = 1, y = 1, z = 1;
  int ipot = -1;
  std::string tag;
  absorber >> x >> y >> z >> ipot >> tag;
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
  EXPECT_EQ(z, 0.0);
  EXPECT_EQ(ipot, 0);
  EXPECT_EQ(tag, "Mg");
  // FEFF's own reader: the two lines between are comments.
  EXPECT_EQ(lines[card + 1][0], '*');
  EXPECT_EQ(lines[card + 2][0], '*');
}

// MgO's shells at cutoff 8 Bohr: 6 O, 12 Mg, 8 O, 6 Mg (32 ligands). A limit
// of 20 atoms takes the absorber and the first two shells (19 atoms): the
// third would make 27. A limit of 18 takes the first shell only.
TEST(ExportFeff, AtomsAreCutAtWholeShellsWithANote) {
  struct Case {
    std::string max_atoms;
    std::size_t atoms;
  };
  for (const Case& c : {Case{"20", 19}, Case{"18", 7}, Case{"33", 33}, Case{"1", 1}}) {
    proc::TempDir dir;
    const proc::Result r =
        run_export(dir.path(), {"--to", "feff", "--max-atoms", c.max_atoms, export_data("mgo_8.dat").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    std::size_t card = 0;
    while (card < lines.size() && lines[card] != "ATOMS") ++card;
    ASSERT_LT(card, lines.size());
    // Card, two comments, the atoms, END.
    EXPECT_EQ(lines.size() - card - 4, c.atoms) << c.max_atoms;
    EXPECT_EQ(lines.back(), "END");
    if (c.atoms == 33) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.err, "note: FEFF's ATOMS takes the absorber and the " + std::to_string(c.atoms - 1) +
                           " ligands of the nearest whole shells, " + std::to_string(c.atoms) + " atoms of at most " +
                           c.max_atoms + " (--max-atoms); the report holds 32 ligands\n");
    }
  }
  // The first two shells are the first 18 lines of the full file's atoms.
  proc::TempDir dir;
  const std::string full = read_file(export_data("mgo_8.feff"));
  const proc::Result cut = run_export(dir.path(), {"--to=feff", "--max-atoms=20", export_data("mgo_8.dat").string()});
  const std::size_t atoms = full.find("ATOMS\n");
  std::size_t end = atoms;
  for (int i = 0; i < 3 + 19; ++i) end = full.find('\n', end) + 1;
  EXPECT_EQ(cut.out, full.substr(0, end) + "END\n");
}

TEST(ExportFeff, EdgeCard) {
  proc::TempDir dir;
  const proc::Result r = run_export(dir.path(), {"--to", "feff", "--edge", "L3", export_data("mgo_8.dat").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nEDGE L3\n"), std::string::npos);
  EXPECT_EQ(r.out.find("EDGE K"), std::string::npos);
}

// Ligand k's symbol replaced in all three blocks of a report.
std::string rename_ligand(const std::string& dat, std::size_t k, const std::string& el) {
  std::vector<std::string> lines = lines_of(dat);
  const std::size_t count = 32;
  // Header, the point-charge lines, End, $coordinates, the centre line, the
  // coordinates lines, $end, feff input, the feff lines.
  const std::size_t pc = k, coord = count + 3 + k, feff = 2 * count + 5 + k;
  lines[pc].replace(47, 2, el);
  lines[coord].replace(0, 2, el);
  lines[feff].replace(40, 2, el);
  std::string out;
  for (const std::string& l : lines) out += l + '\n';
  return out;
}

// FEFF numbers unique potentials 0 to 11: the absorber and 11 elements fit,
// 12 elements do not, and the error names them.
TEST(ExportFeff, MoreUniquePotentialsThanFeffTakesIsAnError) {
  const char* elements[] = {"Li", "Be", "B ", "C ", "N ", "F ", "Na", "Al", "Si", "P ", "S ", "Cl"};
  // Ligands 1 to 9 (six O, three Mg) renamed: with the Mg of ligand 10 and
  // the O of ligand 19, 11 elements; ligand 10 renamed too makes 12.
  std::string eleven = read_file(export_data("mgo_8.dat"));
  for (std::size_t k = 1; k <= 9; ++k) eleven = rename_ligand(eleven, k, elements[k - 1]);
  const std::string twelve = rename_ligand(eleven, 10, elements[9]);
  proc::TempDir dir;
  proc::write_file(dir / "eleven.dat", eleven);
  proc::write_file(dir / "twelve.dat", twelve);
  const proc::Result ok = run_export(dir.path(), {"--to", "feff", "eleven.dat"});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_NE(ok.out.find("     10    12  Mg\n     11     8  O\n"), std::string::npos) << ok.out;
  const proc::Result bad = run_export(dir.path(), {"--to", "feff", "twelve.dat"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "kestrin-export: twelve.dat: FEFF takes unique potentials 0 to 11, but these 12 elements besides the "
            "absorber need 1 to 12: Li Be B C N F Na Al Si P Mg O; lower --max-atoms\n");
  EXPECT_EQ(bad.out, "");
}

}  // namespace
}  // namespace kestrin::exporter
