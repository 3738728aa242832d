// Where the charges come from when kestrin's formal charges do not cover a
// cell: refused unless asked for, common oxidation states on request, or
// kestrin's own neutralising guess on request. Deuterium and tritium take
// their own --charge, else hydrogen's.
#include <gtest/gtest.h>

#include <algorithm>

#include "import/import_run.h"

namespace kestrin::proc {
namespace {

// Wurtzite GaN (Schulz, Thiemann, Solid State Commun. 23, 815, 1977):
// a = 3.189, c = 5.185, u = 0.377; Ga-N 1.95 (x3 at 1.9476, x1 at 1.9547).
const char* const gan_poscar = R"(GaN wurtzite
1.0
  3.189 0 0
  -1.5945 2.7617553 0
  0 0 5.185
Ga N
2 2
Direct
0.333333333 0.666666667 0
0.666666667 0.333333333 0.5
0.333333333 0.666666667 0.377
0.666666667 0.333333333 0.877
)";

// LiD on the rock-salt cell, a = 4.07 (Li-D 2.035 = a/2), as a POSCAR of
// the conventional cell's 8 ions.
const char* const lid_poscar = R"(LiD rock salt
1.0
  4.07 0 0
  0 4.07 0
  0 0 4.07
Li D
4 4
Direct
0 0 0
0.5 0.5 0
0.5 0 0.5
0 0.5 0.5
0.5 0.5 0.5
0 0 0.5
0 0.5 0
0.5 0 0
)";

const char* const nacl_xyz = "2\nLattice=\"0 2.82 2.82 2.82 0 2.82 2.82 2.82 0\"\nNa 0 0 0\nCl 2.82 2.82 2.82\n";

struct ChargeRuleCase {
  std::string label;
  std::string content;  // written as `name`, or a data file when `name` is empty
  std::string name;
  std::vector<std::string> args;
  int status;
  std::string message;       // standard error's line after "kestrin-import: FILE: "; empty: none
  std::string header;        // the "# charges: " comment; empty when refused
  std::string kestrin_line;  // kestrin's line on the charges it took
};

void PrintTo(const ChargeRuleCase& c, std::ostream* os) { *os << c.label; }

class ImportChargeRules : public ::testing::TestWithParam<ChargeRuleCase> {};

TEST_P(ImportChargeRules, RefusedOrWrittenAsAsked) {
  const ChargeRuleCase& c = GetParam();
  TempDir dir;
  std::string in = data_path(c.content);
  if (!c.name.empty()) {
    write_file(dir / c.name, c.content);
    in = c.name;
  }
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"-o", "s.coord", in});
  const Result imp = run_import(dir.path(), args);
  EXPECT_EQ(imp.status, c.status) << imp.err;
  if (c.message.empty()) {
    EXPECT_EQ(imp.err, "");
  } else {
    EXPECT_EQ(imp.err, "kestrin-import: " + in + ": " + c.message + "\n");
  }
  if (c.status != 0) {
    EXPECT_EQ(std::count(imp.err.begin(), imp.err.end(), '\n'), 1) << imp.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "s.coord"));
    return;
  }
  const std::string out = read_file(dir / "s.coord");
  EXPECT_NE(out.find("\n# charges: " + c.header + "\n"), std::string::npos) << out;
  const Result k = run(dir.path(), {"s.coord", "5"});
  EXPECT_NE(k.out.find("\n" + c.kestrin_line), std::string::npos) << k.out.substr(0, 600);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ImportChargeRules,
    ::testing::Values(
        // Before: written without charges, and kestrin gave Ga and N 0 each.
        ChargeRuleCase{"gan_refused", gan_poscar, "POSCAR", {}, 1,
                       "no charges for Ga N (kestrin's formal charges lack them): give each with --charge "
                       "EL=Q, or choose --charges=guess (common oxidation states), or --charges=formal (kestrin's "
                       "neutralising guess)",
                       "", ""},
        // The CIF's oxidation numbers are offered when they cover every ion.
        ChargeRuleCase{"rutile_refused_names_oxidation", "rutile.cif", "", {}, 1,
                       "no charges for Ti (kestrin's formal charges lack them): give each with --charge EL=Q, or "
                       "choose --charges=guess (common oxidation states), --charges=oxidation (the file's "
                       "oxidation numbers), or --charges=formal (kestrin's neutralising guess)",
                       "", ""},
        ChargeRuleCase{"gan_guess", gan_poscar, "POSCAR", {"--charges=guess"}, 0, "",
                       "common oxidation states: Ga +3 N -3", "Hirshfeld charges Ga    3.000"},
        ChargeRuleCase{"gan_guess_with_given", gan_poscar, "POSCAR", {"--charges=guess", "--charge", "Ga=3"}, 0, "",
                       "--charge, and common oxidation states: N -3", "Hirshfeld charges Ga    3.000"},
        // 2 x 2.5 + 2 N: no common state of N balances it.
        ChargeRuleCase{"gan_guess_with_given_refused", gan_poscar, "POSCAR",
                       {"--charges=guess", "--charge", "Ga=2.5"}, 1,
                       "--charges=guess: no neutral choice of common oxidation states for N; give the charges with "
                       "--charge EL=Q",
                       "", ""},
        ChargeRuleCase{"gan_formal", gan_poscar, "POSCAR", {"--charges=formal"}, 0, "",
                       "none written (--charges=formal): kestrin's formal charges and guess",
                       "a wild guess for the charges is used"},
        ChargeRuleCase{"co3o4_guess_refused", "co3o4_loop.cif", "", {"--charges=guess"}, 1,
                       "--charges=guess: no neutral choice of common oxidation states for Co O; give the charges "
                       "with --charge EL=Q",
                       "", ""},
        // Every element in kestrin's table: nothing to refuse, nothing written.
        ChargeRuleCase{"nacl_formal_table", nacl_xyz, "nacl.xyz", {}, 0, "",
                       "none written; kestrin takes its formal charges", "ck_E $end"},
        // Before: "'D' is not an element symbol".
        ChargeRuleCase{"deuterium_own_charge", lid_poscar, "POSCAR", {"--charge", "Li=0.9", "--charge", "D=-0.9"},
                       0, "", "--charge", "Hirshfeld charges Li    0.900"},
        ChargeRuleCase{"deuterium_takes_hydrogen_charge", lid_poscar, "POSCAR",
                       {"--centre=D", "--charge", "Li=1", "--charge", "H=-1"}, 0, "", "--charge",
                       "Hirshfeld charges H    -1.000"},
        ChargeRuleCase{"deuterium_guess", lid_poscar, "POSCAR", {"--centre=5", "--charges=guess"}, 0, "",
                       "common oxidation states: D -1 Li +1", "Hirshfeld charges H    -1.000"},
        ChargeRuleCase{"deuterium_refused_by_name", lid_poscar, "POSCAR", {}, 1,
                       "no charges for D (kestrin's formal charges lack them): give each with --charge EL=Q, or "
                       "choose --charges=guess (common oxidation states), or --charges=formal (kestrin's neutralising "
                       "guess)",
                       "", ""}),
    [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace kestrin::proc
