// Inputs kestrin-import must refuse: one line on standard error naming the
// file and the fault, status 1 (2 for a bad command line), and no output
// file, not even a temporary one.
#include <gtest/gtest.h>

#include "crystalio/rutile_poscar.h"
#include "import/import_run.h"

namespace kestrin::proc {
namespace {

struct BadCase {
  std::string label;
  std::string content;  // written as `name`; see the kinds below
  std::string name;
  std::vector<std::string> args;
  int status;
  std::string fault;  // the error line after "kestrin-import: FILE: "
  // False where the line ends in gemmi's own words, which its versions vary:
  // `fault` then begins the line.
  bool whole = true;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

// Marks for inputs that are not plain files.
const std::string as_directory = "<directory>";
const std::string missing = "<missing>";

std::string data(const std::string& name) { return read_file(data_path(name)); }

std::string replace(std::string s, const std::string& from, const std::string& to) {
  const std::size_t at = s.find(from);
  if (at == std::string::npos) throw std::runtime_error("fixture lacks " + from);
  return s.replace(at, from.size(), to);
}

std::string cut_after(const std::string& s, const std::string& mark) {
  const std::size_t at = s.find(mark);
  if (at == std::string::npos) throw std::runtime_error("fixture lacks " + mark);
  return s.substr(0, at + mark.size());
}

// Six more general positions of I a -3 d beside YAG's sites: 160 + 4 x 96 ions.
std::string oversized_garnet() {
  std::string s = data("yag.cif");
  for (const char* extra : {"O2 O 0.11 0.22 0.33\n", "O3 O 0.13 0.31 0.07\n", "O4 O 0.21 0.09 0.41\n",
                            "O5 O 0.43 0.17 0.02\n"}) {
    s += extra;
  }
  return s;
}

class ImportRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(ImportRefuses, OneLineAndNoOutputFile) {
  const BadCase& c = GetParam();
  TempDir dir;
  if (c.content == as_directory) {
    std::filesystem::create_directory(dir / c.name);
  } else if (c.content != missing) {
    write_file(dir / c.name, c.content);
  }
  const std::set<std::string> before = dir.names();
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"-o", "out.coord", c.name});
  const Result r = run_import(dir.path(), args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, "");
  const std::string lead = c.status == 1 ? "kestrin-import: " + c.name + ": " : "kestrin-import: ";
  // One line, or for usage the line and the pointer to --help.
  const std::string help = c.status == 2 ? "Try 'kestrin-import --help' for more information.\n" : "";
  if (c.whole) {
    EXPECT_EQ(r.err, lead + c.fault + "\n" + help);
  } else {
    EXPECT_EQ(r.err.rfind(lead + c.fault, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_EQ(dir.names(), before);
}

// Rutile with its last position line gone.
std::string poscar_short() {
  const std::string s = fixtures::rutile_poscar();
  return s.substr(0, s.rfind('\n', s.size() - 2) + 1);
}

const char* const xyz_word = "2\nLattice=\"4 0 0 0 4 0 0 0 4\"\nNa 0 0 0\nCl 2 2 two\n";

INSTANTIATE_TEST_SUITE_P(
    Inputs, ImportRefuses,
    ::testing::Values(
        BadCase{"truncated_cif", cut_after(data("rutile.cif"), "O1 O2- 0.30478(6) 0.30"), "t.cif", {}, 1,
                "not a readable CIF: line", false},
        BadCase{"unknown_space_group", replace(data("corundum.cif"), "'R -3 c'", "'R -3 q'"), "c.cif", {}, 1,
                "unknown space group 'R -3 q'"},
        BadCase{"r_group_axes_unsettled", replace(data("corundum.cif"), "_cell_angle_gamma 120", "_cell_angle_gamma 119"),
                "c.cif", {}, 1, "space group 'R -3 c': the cell angles fit neither hexagonal nor rhombohedral axes"},
        BadCase{"ambiguous_origin", data("co3o4_ambiguous.cif"), "s.cif", {}, 1,
                "space group 'F d -3 m' has two origin choices: write 'F d -3 m:1' or 'F d -3 m:2', or give the symmetry "
                "operator loop"},
        BadCase{"table_number_of_many_settings",
                replace(data("corundum.cif"), "_symmetry_space_group_name_H-M 'R -3 c'", "_space_group_IT_number 14"),
                "c.cif", {}, 1, "space group number 14 alone does not tell its setting: give the symmetry operator loop or a "
                "Hermann-Mauguin name with its setting"},
        BadCase{"no_symmetry", replace(data("corundum.cif"), "_symmetry_space_group_name_H-M 'R -3 c'", ""),
                "c.cif", {}, 1,
                "no symmetry: give a symmetry operator loop (_space_group_symop_operation_xyz) or a space group name"},
        BadCase{"operator_missing_from_loop", replace(data("rutile.cif"), "  '-y,-x,z'\n", ""), "r.cif", {}, 1,
                "the symmetry operator loop holds 15 operators but they generate a group of 16"},
        BadCase{"missing_cell_length", replace(data("rutile.cif"), "_cell_length_b 4.5937(1)\n", ""), "r.cif", {},
                1, "no _cell_length_b"},
        BadCase{"missing_cell_angle", replace(data("rutile.cif"), "_cell_angle_beta 90\n", ""), "r.cif", {}, 1,
                "no _cell_angle_beta"},
        BadCase{"unknown_coordinate", replace(data("rutile.cif"), "Ti1 Ti4+ 0 0 0", "Ti1 Ti4+ 0 ? 0"), "r.cif",
                {}, 1, "site Ti1: _atom_site_fract_y '?' is not a number"},
        BadCase{"partial_occupancy", data("ferropericlase.cif"), "f.cif", {}, 1,
                "partial occupancy (site occupancy): Mg1 0.9, Fe1 0.1; a fractional cell cannot be written as ions "
                "(--occupancy=majority keeps the major species)"},
        BadCase{"two_sites_one_position",
                replace(data("rutile.cif"), "Ti1 Ti4+ 0 0 0 1\n", "Ti1 Ti4+ 0 0 0 1\nSn1 Sn4+ 0.5 0.5 0.5 1\n"),
                "r.cif", {}, 1, "sites Ti1 and Sn1 lie on one position (closer than the merge tolerance)"},
        BadCase{"several_blocks", data("rutile.cif") + replace(data("corundum.cif"), "data_corundum", "data_c2"),
                "two.cif", {}, 1, "several data blocks with atom sites: rutile c2; choose one with --block"},
        BadCase{"over_500_ions", oversized_garnet(), "g.cif", {}, 1, "the cell has 544 ions; kestrin takes at most 500"},
        BadCase{"poscar_counts_exceed_lines", poscar_short(), "POSCAR", {}, 1,
                "the counts on line 7 add up to 6 ions, but the file ends after 5 position lines"},
        BadCase{"poscar_word_in_lattice", replace(fixtures::rutile_poscar(), "0 4.5937 0", "0 4.59x7 0"), "POSCAR", {}, 1, "line 4: '4.59x7' is not a number"},
        BadCase{"poscar_vasp4_without_species", fixtures::rutile_poscar_vasp4(), "POSCAR", {}, 1,
                "a VASP 4 file names no species: give them with --species, e.g. --species Ti,O"},
        BadCase{"xyz_word_for_coordinate", xyz_word, "x.xyz", {}, 1, "line 4: 'two' is not a number"},
        BadCase{"xyz_frame_beyond", xyz_word, "x.xyz", {"--frame=3"}, 1, "frame 3 asked for, but the file holds 1"},
        BadCase{"charge_misses_element", data("rutile.cif"), "r.cif", {"--charge", "Ti=4"}, 1,
                "no --charge for O (kestrin takes charges for all ions or none)"},
        BadCase{"no_oxidation_numbers", fixtures::rutile_poscar_vasp4(), "POSCAR", {"--species=Ti,O", "--charges=oxidation"}, 1,
                "no oxidation number or --charge for O Ti (kestrin takes charges for all ions or none)"},
        BadCase{"centre_unknown", data("rutile.cif"), "r.cif", {"--centre", "Zr"}, 1,
                "--centre Zr: no such ion index, site label or element"},
        BadCase{"centre_index_beyond", data("rutile.cif"), "r.cif", {"--centre", "7"}, 1,
                "--centre 7: the file has 6 ions"},
        BadCase{"empty_file", "", "e.cif", {}, 1, "empty file"},
        BadCase{"directory", as_directory, "d.cif", {}, 1, "is a directory"},
        BadCase{"missing_file", missing, "m.cif", {}, 1, "No such file or directory"},
        BadCase{"unknown_format", "hello\n", "h.txt", {}, 1, "cannot tell the format (CIF, POSCAR, XYZ or kestrin); give it with --format"},
        BadCase{"unknown_option", "", "x", {"--frobnicate"}, 2, "unknown option '--frobnicate'"},
        BadCase{"frame_zero", "", "x", {"--frame=0"}, 2, "--frame: a frame number from 1, got '0'"},
        BadCase{"charge_without_value", "", "x", {"--charge", "Ti"}, 2, "--charge: expected EL=Q, e.g. --charge Ti=2.5, got 'Ti'"},
        BadCase{"negative_merge_tolerance", "", "x", {"--merge-tol=-1"}, 2,
                "--merge-tol: a positive distance in Angstrom, got '-1'"}),
    [](const auto& info) { return info.param.label; });

// Messages name standard input as kestrin-export's do.
TEST(ImportErrors, StandardInputIsNamedSo) {
  TempDir dir;
  const Result r = run_import(dir.path(), {"-"});  // standard input is /dev/null
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kestrin-import: standard input: empty file\n");
}

TEST(ImportUsage, NoFileOrTwoFilesIsBadUsage) {
  TempDir dir;
  EXPECT_EQ(run_import(dir.path(), {}).status, 2);
  const Result two = run_import(dir.path(), {"a.cif", "b.cif"});
  EXPECT_EQ(two.status, 2);
  EXPECT_EQ(two.err, "kestrin-import: more than one input file ('a.cif', 'b.cif')\nTry 'kestrin-import --help' for more "
                      "information.\n");
}

TEST(ImportUsage, HelpAndVersionGoToStandardOutput) {
  TempDir dir;
  const Result help = run_import(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: kestrin-import [OPTION]... FILE\n", 0), 0u) << help.out;
  const Result version = run_import(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kestrin-import 1.0\n");
}

}  // namespace
}  // namespace kestrin::proc
