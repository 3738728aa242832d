// The structure file reader seen from the console: each path through the
// keyword search, the lattice vectors and the coordinate section, run by the
// binary on a fixture of a few lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "process.h"
#include "structure/run_case.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin::proc;
using namespace kestrin::proc::text;

const std::string kCell10 = "$cell\n  10 0 0\n  0 10 0\n  0 0 10\n";
const std::string kCell10Lines =
    "cell\n"
    "    10.000     0.000     0.000\n"
    "     0.000    10.000     0.000\n"
    "     0.000     0.000    10.000\n";
// Cutoff 1: one image range on every axis, no ligand anywhere below.
const std::string kCkN10 = "ck_n  1  1  1    0.10    0.10    0.10    1.00\n";
const std::string kCkNCluster = "ck_n  1  1  1    0.01    0.01    0.01    1.00\n";
const std::string kEcho = echo_lines("s.coord", "1");
const std::string kWarn = cluster_warning("s.coord");
const std::string kTooMany = " more than 500 ions/unit-cell is not allowed\n";

class StructureFile : public ::testing::TestWithParam<Case> {};

TEST_P(StructureFile, Console) { check_run(GetParam(), "1"); }

// Runs that read the ions and end normally, no ligand within the cutoff.
Case cell_run(std::string label, std::string content, std::string el1, std::string charge_lines) {
  std::string out = kEcho + kCell10Lines + "atoms\n" + charge_lines + kCkN10 + report(el1);
  return {std::move(label), std::move(content), out, "", 0, report(el1)};
}

Case cluster_run(std::string label, std::string content, std::string el1, std::string charge_lines) {
  std::string out = kEcho + kWarn + "atoms\n" + charge_lines + kCkNCluster + report(el1);
  return {std::move(label), std::move(content), out, "", 0, report(el1)};
}

Case failed(std::string label, std::string content, std::string out, std::string err, int status) {
  return {std::move(label), std::move(content), std::move(out), std::move(err), status, std::nullopt};
}

const std::string kNaCl = "Na 0 0 0\nCl 5 0 0\n$end\n";
const std::string kMgO = "Mg 0 0 0\nO 5 5 5\n$end\n";

// n ion lines of Na on a grid 2 Bohr apart, well inside the cluster box.
std::string grid_ions(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += "Na " + std::to_string(2 * (i % 10)) + " " + std::to_string(2 * (i / 10 % 10)) + " " +
         std::to_string(2 * (i / 100)) + "\n";
  return s;
}

std::vector<Case> keyword_cases() {
  return {
      cluster_run("coordinates_is_coor_keyword", "a title\n$coordinates\n" + kNaCl, "Na", ck_e("$end")),
      cluster_run("upper_case_and_indented_cell_are_no_keywords", "$CELL\n $cell\n  10 0 0\n$coor\n" + kNaCl, "Na",
                  ck_e("$end")),
      cluster_run("coor_before_cell_decides", "$coor\n" + kNaCl + "$cell\n  5 0 0\n  0 5 0\n  0 0 5\n", "Na",
                  ck_e("  0 0 5")),
      cell_run("cellvectors_is_cell_keyword", "$cellvectors\n  10 0 0\n  0 10 0\n  0 0 10\n$coor\n" + kMgO, "Mg",
               ck_e("$end")),
      failed("empty_file", "", kEcho + "Error: no lattice cell found\n", "", 1),
      failed("no_keyword", "just\nsome text\n$COOR\n", kEcho + "Error: no lattice cell found\n", "", 1),
      failed("cell_without_vectors", "$cell\n", kEcho + "Error: no lattice cell found\n", "", 1),
      failed("two_vectors_then_end_of_file", "$cell\n  10 0 0\n  0 10 0\n", kEcho + "Error: no lattice cell found\n",
             "", 1),
      failed("vectors_but_no_coor", kCell10 + "Mg 0 0 0\n$COOR\n $coor\n$end\n",
             kEcho + kCell10Lines + "Error: reading lattice cell\n", "", 1),
      failed("vectors_then_end_of_file", kCell10, kEcho + kCell10Lines + "Error: reading lattice cell\n", "", 1),
  };
}

std::vector<Case> vector_cases() {
  return {
      // Columns 1-2 are not read: "1010" is read as 10.
      cell_run("vector_written_from_column_1", "$cell\n1010 0 0\n  0 10 0\n  0 0 10\n$coor\n" + kMgO, "Mg",
               ck_e("$end")),
      cell_run("vector_extra_values_commas_tabs", "$cell\n  10 0 0 99 words\n\t\t0,10,0\n  0\t0\t10\n$coor\n" + kMgO,
               "Mg", ck_e("$end")),
      cell_run("gap_before_coor", kCell10 + "gap line\n\n$coo\n$coor\n" + kMgO, "Mg", ck_e("$end")),
      failed("vector_a_two_numbers", "$cell\n  10 0\n  0 10 0\n  0 0 10\n$coor\n" + kMgO, kEcho,
             fatal_report(55, "End of file"), 2),
      failed("vector_b_two_numbers", "$cell\n  10 0 0\n  0 10\n  0 0 10\n$coor\n" + kMgO, kEcho,
             fatal_report(57, "End of file"), 2),
      failed("vector_c_two_numbers", "$cell\n  10 0 0\n  0 10 0\n  0 0\n$coor\n" + kMgO, kEcho,
             fatal_report(59, "End of file"), 2),
      failed("vector_blank", "$cell\n  10 0 0\n\n  0 0 10\n$coor\n" + kMgO, kEcho, fatal_report(57, "End of file"),
             2),
      failed("vector_only_in_columns_1_2", "$cell\n10\n  0 10 0\n  0 0 10\n$coor\n" + kMgO, kEcho,
             fatal_report(55, "End of file"), 2),
      failed("word_in_vector_b", "$cell\n  10 0 0\n  0 ten 0\n  0 0 10\n$coor\n" + kMgO, kEcho,
             fatal_report(57, "Bad real number in item 2 of list input"), 2),
      failed("word_in_vector_c", "$cell\n  10 0 0\n  0 10 0\n  0 0 x\n$coor\n" + kMgO, kEcho,
             fatal_report(59, "Bad real number in item 3 of list input"), 2),
  };
}

std::vector<Case> section_cases() {
  const std::string guess = ck_e("$end") + kGuess;
  return {
      // A partly parsed line ("Zn 1.0 abc 3", "O 1 2") leaves its slot to the next ion line.
      cell_run("blank_and_junk_lines_skipped",
               kCell10 + "$coor\n\n   \njunk line\nZn 1.0 abc 3\nMg 0 0 0\n\t\nO 1 2\nno numbers at all\nO 5 5 5\n$end\n",
               "Mg", ck_e("$end")),
      cell_run("number_as_symbol", kCell10 + "$coor\n1.0 2.0 3.0 4.0\nMg 5 5 5\n$end\n", "1.", guess),
      cell_run("dollar_line_that_parses_is_an_ion", kCell10 + "$coor\n$X 1 2 3\nMg 5 5 5\n$end\n", "$X", guess),
      cell_run("marker_is_any_dollar_line_that_fails", kCell10 + "$coor\n" + "Mg 0 0 0\nO 5 5 5\n$stop here\n", "Mg",
               ck_e("$stop here")),
      // With no ion the marker's failed parse is all that reached slot 1:
      // its first item is the symbol the report shows.
      cell_run("no_ions", kCell10 + "$coor\n$end\n", "$e", ck_e("$end")),
      cluster_run("no_ions_cluster", "$coor\n$\n", "$ ", ck_e("$")),
      cell_run("lower_case_symbols_have_no_formal_charge", kCell10 + "$coor\nmg 0 0 0\no 5 5 5\n$end\n", "mg", guess),
      cell_run("long_symbol_cut", kCell10 + "$coor\nMgO 0 0 0\nO 5 5 5\n$end\n", "Mg", ck_e("$end")),
      cell_run("quoted_symbol", kCell10 + "$coor\n'Mg' 0 0 0\n\"O\",5,5,5\n$end\n", "Mg", ck_e("$end")),
      cell_run("crlf_and_tabs",
               "$cell\r\n  10\t0\t0\r\n\t 0 10 0\r\n  0,0,10\r\n$coor\r\nMg\t0\t0\t0\r\nO\t5 5\t5\r\n$end\r\n", "Mg",
               ck_e("$end")),
      cell_run("lone_carriage_returns", "$cell\r  10 0 0\r  0 10 0\r  0 0 10\r$coor\rMg 0 0 0\rO 5 5 5\r$end\r", "Mg",
               ck_e("$end")),
      cell_run("last_line_without_line_feed", kCell10 + "$coor\nMg 0 0 0\nO 5 5 5\n$end", "Mg", ck_e("$end")),
      cell_run("long_ion_line_cut_at_80",
               kCell10 + "$coor\nMg 0 0 0" + std::string(72, ' ') + "junk beyond column 80\nO 5 5 5\n$end\n", "Mg",
               ck_e("$end")),
      failed("section_runs_to_end_of_file", kCell10 + "$coor\nMg 0 0 0\nO 5 5 5\n", kEcho + kCell10Lines + "atoms\n",
             fatal_report(79, 15, "s.coord", "End of file"), 2),
      failed("cluster_section_runs_to_end_of_file", "$coor\nMg 0 0 0\n\njunk\n", kEcho + kWarn + "atoms\n",
             fatal_report(79, 15, "s.coord", "End of file"), 2),
  };
}

std::vector<Case> capacity_cases() {
  const std::string ions = grid_ions(500);
  return {
      cluster_run("exactly_500_ions", "$coor\n" + ions + "$end\n", "Na", ck_e("$end")),
      cluster_run("500_ions_junk_then_marker", "$coor\n" + ions + "\njunk\nNa 1\n$end\n", "Na", ck_e("$end")),
      // No marker: the section ends with the file, and the charge model meets
      // the end of file in its title search.
      cluster_run("500_ions_then_end_of_file", "$coor\n" + ions, "Na", ck_e("Na 18 18 8")),
      cluster_run("500_ions_then_blank_lines_and_end_of_file", "$coor\n" + ions + "\n \n", "Na", ck_e(" ")),
      failed("501_ions", "$coor\n" + ions + "Na 50 50 50\n$end\n", kEcho + kWarn + "atoms\n" + kTooMany, "", 1),
      failed("501st_ion_after_junk", "$coor\n" + ions + "\njunk\nCl 40 40 40\n", kEcho + kWarn + "atoms\n" + kTooMany,
             "", 1),
      failed("501_ions_in_a_cell", kCell10 + "$coor\n" + ions + "Na 1 1 1\n", kEcho + kCell10Lines + "atoms\n" + kTooMany,
             "", 1),
  };
}

auto label = [](const ::testing::TestParamInfo<Case>& info) { return info.param.label; };

INSTANTIATE_TEST_SUITE_P(Keywords, StructureFile, ::testing::ValuesIn(keyword_cases()), label);
INSTANTIATE_TEST_SUITE_P(Vectors, StructureFile, ::testing::ValuesIn(vector_cases()), label);
INSTANTIATE_TEST_SUITE_P(Section, StructureFile, ::testing::ValuesIn(section_cases()), label);
INSTANTIATE_TEST_SUITE_P(Capacity, StructureFile, ::testing::ValuesIn(capacity_cases()), label);

TEST(StructureFileCapacity, TooManyIonsLeavesAStaleReportAlone) {
  TempDir dir;
  write_file(dir / "s.coord", "$coor\n" + grid_ions(501) + "$end\n");
  write_file(dir / "ligands.dat", "older report\n");
  const Result r = run(dir.path(), {"s.coord", "1"});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.out, kEcho + kWarn + "atoms\n" + kTooMany);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_file(dir / "ligands.dat"), "older report\n");
}

TEST(StructureFileErrors, LatticeErrorLeavesAStaleReportAlone) {
  TempDir dir;
  write_file(dir / "s.coord", kCell10);
  write_file(dir / "ligands.dat", "older report\n");
  const Result r = run(dir.path(), {"s.coord", "1"});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_file(dir / "ligands.dat"), "older report\n");
}

}  // namespace
