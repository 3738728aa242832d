#include "embed/options.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "cli/error.h"
#include "cli/options.h"
#include "embed/check.h"
#include "structure/elements.h"

namespace kestrin::embed {

const char* const usage_text =
    "Usage: kestrin-embed [OPTION]... STRUCTURE -o DIR\n"
    "Build an embedded cluster from a crystal: a quantum region, boundary ions,\n"
    "and point charges fitted so that their potential over the quantum region\n"
    "is the crystal's own (Ewald's). STRUCTURE '-' reads standard input.\n"
    "\n"
    "  -o, --output=DIR       the directory to write (created if missing)\n"
    "      --qm=R             the quantum region: whole shells within R Angstrom\n"
    "                         of the centre (required)\n"
    "      --boundary=W       cations of the whole shells in (R, R+W] are boundary\n"
    "                         ions (default 0: none)\n"
    "      --zone2=R2         zone 2 to R2 Angstrom (default: 500 ions beyond zone 1)\n"
    "      --radius=R3        the array to R3 Angstrom (default: the largest\n"
    "                         whole-shell sphere of at most 10000 centres)\n"
    "      --no-fit           the plain sphere of the crystal's charges\n"
    "      --seed=N           the check points' seed (default 20000)\n"
    "      --neutralise       spread a charged cell's excess evenly over its ions\n"
    "      --to=CODE          orca (default), gaussian, nwchem, turbomole, xtb, psi4\n"
    "      --method=TEXT      method and basis for the input skeleton\n"
    "      --mult=M           spin multiplicity (default: 1 or 2 by the electrons)\n"
    "      --ecp EL=NAME      ORCA pseudopotential of boundary element EL (repeatable)\n"
    "  kestrin-import's reading, centre and charge options:\n"
    "      --format, --block, --frame, --species, --merge-tol, --occupancy,\n"
    "      --centre (--center), --charges, --charge EL=Q\n"
    "      --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 bad input, 2 bad usage.\n";

namespace {

constexpr cli::OptionSpec own_specs[] = {
    {"--output", true, "-o"}, {"--qm", true},   {"--boundary", true}, {"--zone2", true},      {"--radius", true},
    {"--no-fit", false},      {"--seed", true}, {"--neutralise", false}, {"--to", true},      {"--method", true},
    {"--mult", true},         {"--ecp", true},
};

template <class T>
T whole(const std::string& name, const std::string& v, T least) {
  T x{};
  const auto r = std::from_chars(v.data(), v.data() + v.size(), x);
  if (v.empty() || r.ec != std::errc() || r.ptr != v.data() + v.size() || x < least)
    throw cli::usage_error(name + ": a whole number from " + std::to_string(least) + ", got '" + v + "'");
  return x;
}

Code code_of(const std::string& v) {
  const std::pair<const char*, Code> names[] = {{"orca", Code::orca},
                                                {"gaussian", Code::gaussian},
                                                {"nwchem", Code::nwchem},
                                                {"turbomole", Code::turbomole},
                                                {"xtb", Code::xtb},
                                                {"psi4", Code::psi4}};
  for (const auto& [n, c] : names)
    if (v == n) return c;
  throw cli::usage_error("--to: orca, gaussian, nwchem, turbomole, xtb or psi4, got '" + v + "'");
}

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
  std::vector<cli::OptionSpec> specs(std::begin(own_specs), std::end(own_specs));
  specs.insert(specs.end(), std::begin(crystalio::read_specs), std::end(crystalio::read_specs));
  const cli::Parsed p = cli::parse(args, specs);
  Options o;
  o.seed = default_seed;
  o.help = p.help;
  o.version = p.version;
  if (o.help || o.version) return o;
  bool have_qm = false;
  for (const cli::Parsed::Given& g : p.options) {
    const std::string& v = g.value;
    if (crystalio::take_read_option(o.read, g)) {
      continue;
    } else if (g.name == "--output") {
      if (v.empty()) throw cli::usage_error("--output: empty directory name");
      o.dir = v;
    } else if (g.name == "--qm") {
      o.qm = cli::distance_option(g.name, v);
      // Within the clearance every check point would lie too near the centre.
      if (o.qm <= point_clearance_ang) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%g Angstrom clearance of the centre", point_clearance_ang);
        throw cli::usage_error("--qm: the quantum region must reach beyond the check points' " + std::string(buf) +
                               ", got '" + v + "'");
      }
      have_qm = true;
    } else if (g.name == "--boundary") {
      o.boundary = cli::distance_option(g.name, v, true);
    } else if (g.name == "--zone2") {
      o.zone2 = cli::distance_option(g.name, v);
    } else if (g.name == "--radius") {
      o.radius = cli::distance_option(g.name, v);
    } else if (g.name == "--no-fit") {
      o.fit = false;
    } else if (g.name == "--neutralise") {
      o.neutralise = true;
    } else if (g.name == "--seed") {
      o.seed = whole<uint64_t>(g.name, v, 0);
    } else if (g.name == "--to") {
      o.code = code_of(v);
    } else if (g.name == "--method") {
      if (v.empty()) throw cli::usage_error("--method: empty value");
      // It goes into an input file's line as it stands: a newline would
      // start a line of its own.
      if (cli::has_control(v)) throw cli::usage_error("--method: a control character in '" + v + "'");
      o.method = v;
    } else if (g.name == "--mult") {
      o.mult = whole<int>(g.name, v, 1);
    } else if (g.name == "--ecp") {
      const std::size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 == v.size())
        throw cli::usage_error("--ecp: expected EL=NAME, e.g. --ecp Mg=SDD, got '" + v + "'");
      const std::string el = v.substr(0, eq);
      if (atomic_number(el) == 0) throw cli::usage_error("--ecp: '" + el + "' is not an element symbol");
      const std::string name = v.substr(eq + 1);
      // ORCA reads the name between double quotes.
      if (cli::has_control(name) || name.find_first_of(" \"") != std::string::npos)
        throw cli::usage_error("--ecp: a pseudopotential name is one word without quotes, got '" + name + "'");
      o.ecp[el] = name;
    }
  }
  crystalio::check_read_options(o.read);
  if (p.operands.empty()) throw cli::usage_error("no structure file");
  if (p.operands.size() > 1)
    throw cli::usage_error("more than one structure file ('" + p.operands[0] + "', '" + p.operands[1] + "')");
  o.input = p.operands[0];
  if (o.dir.empty()) throw cli::usage_error("no output directory (-o DIR)");
  if (!have_qm) throw cli::usage_error("no quantum region (--qm R)");
  if (o.zone2 > 0 && o.zone2 < o.qm + o.boundary)
    throw cli::usage_error("zone radii out of order: --zone2 must reach at least --qm plus --boundary");
  if (o.radius > 0 && o.zone2 > 0 && o.radius <= o.zone2)
    throw cli::usage_error("zone radii out of order: --radius must exceed --zone2");
  if (o.radius > 0 && o.radius <= o.qm + o.boundary)
    throw cli::usage_error("zone radii out of order: --radius must exceed --qm plus --boundary");
  // xtb embeds point charges under GFN1 and GFN2 only.
  if (o.code == Code::xtb && !o.method.empty() && o.method != "gfn1" && o.method != "gfn2")
    throw cli::usage_error("--method: xtb takes point charges under gfn1 or gfn2 only, got '" + o.method + "'");
  // psi4 reads the method between single quotes of a Python call.
  if (o.code == Code::psi4 && o.method.find_first_of("'\\") != std::string::npos)
    throw cli::usage_error("--method: psi4's method takes no quote or backslash, got '" + o.method + "'");
  return o;
}

}  // namespace kestrin::embed
