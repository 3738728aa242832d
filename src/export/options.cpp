#include "export/options.h"

#include <charconv>
#include <cmath>

#include "cli/error.h"
#include "cli/options.h"

namespace kestrin::exporter {

namespace {

// The edges FEFF's EDGE card names: K, then the L and M subshells.
constexpr std::string_view feff_edges[] = {"K", "L1", "L2", "L3", "M1", "M2", "M3", "M4", "M5"};

bool is_feff_edge(const std::string& s) {
  for (std::string_view e : feff_edges)
    if (s == e) return true;
  return false;
}

bool whole_number(const std::string& s, std::size_t& v) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && v > 0;
}

}  // namespace

ExportOptions parse_options(const std::vector<std::string>& args) {
  static const cli::OptionSpec specs[] = {
      {"--to", true},        {"--output", true, "-o"}, {"--qm", true},   {"--qm-out", true},
      {"--structure", true}, {"--edge", true},         {"--max-atoms", true}, {"--check", false},
      {"--shells", false},
  };
  const cli::Parsed p = cli::parse(args, specs);
  ExportOptions o;
  o.help = p.help;
  o.version = p.version;
  if (o.help || o.version) return o;
  if (p.operands.size() > 1) throw cli::usage_error("more than one ligands file: " + p.operands[0] + " and " + p.operands[1]);
  if (!p.operands.empty()) o.input = p.operands[0];
  bool feff_option = false;
  for (const cli::Parsed::Given& g : p.options) {
    const std::string& name = g.name;
    const std::string& value = g.value;
    if (name == "--check") {
      o.check = true;
    } else if (name == "--shells") {
      o.shells = true;
    } else if (name == "--to") {
      Format f;
      if (!format_by_name(value, f)) throw cli::usage_error("unknown format " + value + " (see --help)");
      o.to = f;
    } else if (name == "--output") {
      o.output = value;
    } else if (name == "--qm") {
      o.qm = cli::distance_option(name, value);
    } else if (name == "--qm-out") {
      o.qm_out = value;
    } else if (name == "--edge") {
      if (!is_feff_edge(value)) throw cli::usage_error("--edge needs K, L1, L2, L3 or M1 to M5, not " + value);
      o.edge = value;
      feff_option = true;
    } else if (name == "--max-atoms") {
      if (!whole_number(value, o.max_atoms)) {
        throw cli::usage_error("--max-atoms needs a whole number of at least 1, not " + value);
      }
      feff_option = true;
    } else {
      o.structure = value;
    }
  }
  if (!o.to && !o.check && !o.shells) throw cli::usage_error("nothing to do: give --to FORMAT, --check or --shells (see --help)");
  if (feff_option && o.to != Format::feff) throw cli::usage_error("--edge and --max-atoms go only with --to feff");
  if (o.qm && o.qm_out.empty()) throw cli::usage_error("--qm needs --qm-out FILE for the quantum region");
  if (!o.qm && !o.qm_out.empty()) throw cli::usage_error("--qm-out needs --qm RADIUS");
  if (o.qm && o.to && !is_point_charge_format(*o.to)) {
    throw cli::usage_error("--qm does not go with --to " + std::string(format_names[static_cast<int>(*o.to)]));
  }
  if (!o.to && o.output != "-") throw cli::usage_error("-o needs --to FORMAT");
  return o;
}

std::string usage_text() {
  std::string names;
  for (std::string_view n : format_names) {
    if (!names.empty()) names += ", ";
    names += n;
  }
  return "Usage: kestrin-export [--to FORMAT] [-o FILE] [--qm RADIUS --qm-out FILE] [--check]\n"
         "                      [--shells] [--structure FILE] [--edge EDGE] [--max-atoms N]\n"
         "                      [LIGANDS_FILE]\n"
         "\n"
         "Writes the point charges and atoms of a ligands.dat written by kestrin\n"
         "(default ./ligands.dat, - for standard input) in the layout of another code.\n"
         "\n"
         "  --to FORMAT        one of " + names + "\n"
         "  -o, --output FILE  write there (through a temporary file) instead of standard output\n"
         "  --qm RADIUS        the centre and the ligands within RADIUS Angstrom (whole shells)\n"
         "                     form the quantum region; only the rest become point charges\n"
         "  --qm-out FILE      the quantum region as an XYZ file\n"
         "  --check            report how well the point charges reproduce the crystal's\n"
         "                     potential at the centre (on standard error when a format is written)\n"
         "  --shells           list the shells (distance, elements, cumulative count and\n"
         "                     charge), grouped as --qm groups them, to choose a radius\n"
         "  --structure FILE   the structure file kestrin read: every charge comes from it,\n"
         "                     and --check compares with its Ewald (Madelung) potential\n"
         "  --edge EDGE        FEFF's absorption edge: K (default), L1, L2, L3, M1 to M5\n"
         "  --max-atoms N      FEFF's ATOMS at most N atoms, absorber included, cut at whole\n"
         "                     shells (default 1000, FEFF's own limit)\n"
         "  -h, --help, --version\n"
         "\n"
         "Exit status: 0 done, 1 bad input, 2 bad usage.\n";
}

}  // namespace kestrin::exporter
