// The charge model seen from the console and the report: formal charges and
// the neutralising guess, the Hirshfeld block and each way of failing it.
// Fixtures sit in a 10 Bohr cube with cutoff 4, so at most a few ligands at
// 3 or 3.6 Bohr show the charges that were settled.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "process.h"
#include "structure/run_case.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin::proc;
using namespace kestrin::proc::text;

const std::string kCell10 = "$cell\n  10 0 0\n  0 10 0\n  0 0 10\n";
const std::string kHead = echo_lines("s.coord", "4") +
                          "cell\n"
                          "    10.000     0.000     0.000\n"
                          "     0.000    10.000     0.000\n"
                          "     0.000     0.000    10.000\n"
                          "atoms\n";
const std::string kCkN = "ck_n  1  1  1    0.10    0.10    0.10    4.00\n";

// One ligand at (3, 0, 0) Bohr: its point-charge, coordinates and feff lines.
// The distances carry the tie-break increment of the symbol's first letter.
struct Ligand {
  std::string charge;  // f9.3 field
  std::string el;      // two characters
  std::string key_short;  // key in Angstrom, f9.3
  std::string key_long;   // key in Angstrom, f12.6
  std::string key_bohr;   // key in Bohr, f9.2
  std::string ion;        // i4 field
};

std::string x3_lines(const Ligand& l, int rank, std::string* coord, std::string* feff) {
  *coord += l.el + "        " + "        3.0000000000" + "        0.0000000000" + "        0.0000000000" + l.key_bohr +
            "\n";
  *feff += "    1.587531    0.000000    0.000000   0" + l.el + l.key_long + l.ion + "\n";
  return "    1.587531    0.000000    0.000000" + l.charge + "  " + l.el + l.key_short + "    " +
         std::to_string(rank) + "\n";
}

// One ligand at (0, 3.6, 0) Bohr.
std::string y36_lines(const Ligand& l, int rank, std::string* coord, std::string* feff) {
  *coord += l.el + "        " + "        0.0000000000" + "        3.6000000000" + "        0.0000000000" + l.key_bohr +
            "\n";
  *feff += "    0.000000    1.905037    0.000000   0" + l.el + l.key_long + l.ion + "\n";
  return "    0.000000    1.905037    0.000000" + l.charge + "  " + l.el + l.key_short + "    " +
         std::to_string(rank) + "\n";
}

std::string report_with_x3(const std::string& el1, const Ligand& l) {
  std::string coord, feff;
  std::string pc = x3_lines(l, 1, &coord, &feff);
  return report(el1, pc, coord, feff);
}

std::string report_with_x3_y36(const std::string& el1, const Ligand& a, const Ligand& b) {
  std::string coord, feff;
  std::string pc = x3_lines(a, 1, &coord, &feff);
  pc += y36_lines(b, 2, &coord, &feff);
  return report(el1, pc, coord, feff);
}

Ligand oxygen_x3(const std::string& charge) { return {charge, "O ", "    1.588", "    1.587610", "     3.00", "   2"}; }
const Ligand kFluorineY36 = {"   -1.000", "F ", "    1.905", "    1.905069", "     3.60", "   3"};

class ChargeModel : public ::testing::TestWithParam<Case> {};

TEST_P(ChargeModel, ConsoleAndReport) { check_run(GetParam(), "4"); }

Case finished(std::string label, std::string content, std::string charge_lines, std::string rep) {
  std::string out = kHead + charge_lines + kCkN + rep;
  return {std::move(label), std::move(content), std::move(out), "", 0, std::move(rep)};
}

// The Hirshfeld block: a title with the word in columns 24-32, a header, and
// one charge per ion in columns 41-49.
const std::string kTitle = std::string(23, ' ') + "Hirshfeld charges (e)\n";
const std::string kHeader = "  atom   symbol   population   charge\n";
std::string charge_line(int ion, const std::string& el, const std::string& field) {
  return pad("   " + std::to_string(ion) + "   " + el, 40) + field + "\n";
}
std::string no_lf(const std::string& s) { return s.substr(0, s.size() - 1); }

std::vector<Case> formal_cases() {
  const std::string long_tail =
      "a closing remark that runs on well past the sixtieth column of the line, cut there";
  return {
      finished("no_title_shows_last_line_cut_at_60",
               kCell10 + "$coor\nMg 0 0 0\nO 5 5 5\n$end\n" + long_tail + "\n", ck_e(long_tail), report("Mg")),
      finished("no_title_last_line_without_line_feed", kCell10 + "$coor\nMg 0 0 0\nO 5 5 5\n$end\nlast words",
               ck_e("last words"), report("Mg")),
      // qsum 0 over one ion without a formal charge: the guess is 0 and X gets -0.0.
      finished("guess_zero_prints_minus_zero", kCell10 + "$coor\nNa 0 0 0\nCl 5 5 5\nX 3 0 0\n$end\n",
               ck_e("$end") + kGuess,
               report_with_x3("Na", {"   -0.000", "X ", "    1.588", "    1.587658", "     3.00", "   3"})),
      // qsum -2 over one unknown ion: Zn gets +2.
      finished("guess_balances_the_cell", kCell10 + "$coor\nMg 0 0 0\nO 5 5 5\nO 5 5 0\nZn 3 0 0\n$end\n",
               ck_e("$end") + kGuess,
               report_with_x3("Mg", {"    2.000", "Zn", "    1.588", "    1.587669", "     3.00", "   4"})),
      // Symbols match exactly: "o", "O2" and "Os" are not oxygen.
      finished("formal_table_is_exact", kCell10 + "$coor\nMg 0 0 0\nO2 5 5 5\nOs 5 5 0\no 3 0 0\n$end\n",
               ck_e("$end") + kGuess,
               report_with_x3("Mg", {"   -0.667", "o ", "    1.588", "    1.587531", "     3.00", "   4"})),
      finished("known_symbols_need_no_guess", kCell10 + "$coor\nMg 0 0 0\nO 3 0 0\n$end\n", ck_e("$end"),
               report_with_x3("Mg", oxygen_x3("   -2.000"))),
  };
}

std::string two_ions(const std::string& block) { return kCell10 + "$coor\nMg 0 0 0\nO 3 0 0\n$end\n" + block; }
std::string four_ions(const std::string& block) {
  return kCell10 + "$coor\nMg 0 0 0\nO 3 0 0\nF 0 3.6 0\nZn 5 5 5\n$end\n" + block;
}

std::vector<Case> hirshfeld_cases() {
  const std::string c1 = charge_line(1, "Mg", "    1.250");
  const std::string c2 = charge_line(2, "O", "   -1.250");
  const std::string block = kTitle + kHeader + c1 + c2;
  auto not_title = [&](std::string label, std::string title) {
    return finished(std::move(label), two_ions("lead line\n" + title + kHeader + c1 + c2), ck_e(no_lf(c2)),
                    report_with_x3("Mg", oxygen_x3("   -2.000")));
  };
  // Ions Mg O F Zn, Hirshfeld charges read for the first two only: F keeps
  // its formal -1, and the guess (qsum -1, one zero) gives Zn +1.
  const std::string f1 = charge_line(1, "Mg", "      1.5");
  const std::string f2 = charge_line(2, "O", "     -1.5");
  const std::string partial = report_with_x3_y36("Mg", oxygen_x3("   -1.500"), kFluorineY36);

  return {
      finished("charges_taken", two_ions("lead line\n" + block), "Hirshfeld charges Mg    1.250\n",
               report_with_x3("Mg", oxygen_x3("   -1.250"))),
      finished("charges_taken_header_is_not_read_as_charge",
               two_ions(kTitle + charge_line(0, "xx", "    9.999") + c1 + c2), "Hirshfeld charges Mg    1.250\n",
               report_with_x3("Mg", oxygen_x3("   -1.250"))),
      not_title("title_in_column_23", std::string(22, ' ') + "Hirshfeld charges\n"),
      not_title("title_in_column_25", std::string(24, ' ') + "Hirshfeld charges\n"),
      not_title("title_upper_case", std::string(23, ' ') + "HIRSHFELD charges\n"),
      finished("charge_cut_at_column_49",
               two_ions(kTitle + kHeader + charge_line(1, "Mg", "-0.123456789") + charge_line(2, "O", "12345.678e-3")),
               "Hirshfeld charges Mg   -0.123\n", report_with_x3("Mg", oxygen_x3("12345.678"))),
      finished("null_charge_keeps_formal", two_ions(kTitle + kHeader + c1 + charge_line(2, "O", " ,")),
               "Hirshfeld charges Mg    1.250\n", report_with_x3("Mg", oxygen_x3("   -2.000"))),
      finished("word_at_ion_3", four_ions(kTitle + kHeader + f1 + f2 + charge_line(3, "F", "  abc") +
                                          charge_line(4, "Zn", "      0.5")),
               ck_e(no_lf(charge_line(3, "F", "  abc"))) + kGuess, partial),
      finished("file_ends_after_2_of_4_charges", four_ions(kTitle + kHeader + f1 + f2), ck_e(no_lf(f2)) + kGuess,
               partial),
      finished("file_ends_after_2_of_4_charges_without_line_feed", four_ions(kTitle + kHeader + f1 + no_lf(f2)),
               ck_e(no_lf(f2)) + kGuess, partial),
      finished("file_ends_after_header", two_ions(kTitle + kHeader), ck_e(no_lf(kHeader)),
               report_with_x3("Mg", oxygen_x3("   -2.000"))),
      finished("file_ends_after_title", two_ions(kTitle), ck_e(no_lf(kTitle)),
               report_with_x3("Mg", oxygen_x3("   -2.000"))),
      // No charge line is read; the symbol is what the marker's parse left in slot 1.
      finished("no_ions_title_is_last_line", kCell10 + "$coor\n$end\n" + no_lf(kTitle), "Hirshfeld charges $e    0.000\n",
               report("$e")),
      finished("no_ions_title_then_header", kCell10 + "$coor\n$\n" + kTitle + kHeader,
               "Hirshfeld charges $     0.000\n", report("$ ")),
      {"blank_charge_field_is_fatal", two_ions(kTitle + kHeader + c1 + charge_line(2, "O", "")), kHead,
       fatal_report(125, "End of file"), 2, std::nullopt},
      {"blank_first_charge_field_is_fatal", two_ions(kTitle + kHeader + charge_line(1, "Mg", "         99")), kHead,
       fatal_report(125, "End of file"), 2, std::nullopt},
  };
}

auto label = [](const ::testing::TestParamInfo<Case>& info) { return info.param.label; };

INSTANTIATE_TEST_SUITE_P(Formal, ChargeModel, ::testing::ValuesIn(formal_cases()), label);
INSTANTIATE_TEST_SUITE_P(Hirshfeld, ChargeModel, ::testing::ValuesIn(hirshfeld_cases()), label);

}  // namespace
