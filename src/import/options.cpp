#include "import/options.h"

#include "cli/error.h"
#include "cli/options.h"

namespace kestrin::import {

const char* const usage_text =
    "Usage: kestrin-import [OPTION]... FILE\n"
    "Convert a crystal structure (CIF, POSCAR/CONTCAR, extended XYZ or a kestrin\n"
    "structure file) to a kestrin structure file. FILE '-' reads standard input.\n"
    "\n"
    "  -o, --output=FILE      write to FILE instead of standard output\n"
    "      --format=FMT       cif, poscar, xyz or kestrin (default: from the content)\n"
    "      --centre=WHICH     centre ion: a 1-based ion index, a CIF site label or\n"
    "                         an element symbol (its first ion); also --center\n"
    "      --charge EL=Q      charge Q for every ion of element EL (repeatable)\n"
    "      --charges=SOURCE   charges of the elements without --charge:\n"
    "                         oxidation: the CIF's oxidation numbers;\n"
    "                         guess: common oxidation states, the cell neutral;\n"
    "                         formal: none written, kestrin's formal charges\n"
    "                         and neutralising guess\n"
    "      --occupancy=RULE   strict (default): partial occupancy is an error;\n"
    "                         majority: keep the species of largest occupancy\n"
    "      --merge-tol=ANG    images closer than this are one ion (default 0.01)\n"
    "      --block=NAME       the CIF data block to read\n"
    "      --species=EL,...   species of a VASP 4 POSCAR, in order\n"
    "      --frame=N          the frame of an XYZ file, from 1 (default 1)\n"
    "  -h, --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 bad input, 2 bad usage.\n";

Options parse_options(const std::vector<std::string>& args) {
  std::vector<cli::OptionSpec> specs = {{"--output", true, "-o"}};
  specs.insert(specs.end(), std::begin(crystalio::read_specs), std::end(crystalio::read_specs));
  const cli::Parsed p = cli::parse(args, specs);
  Options o;
  o.help = p.help;
  o.version = p.version;
  if (o.help || o.version) return o;
  if (p.operands.empty()) throw cli::usage_error("no input file");
  if (p.operands.size() > 1) {
    throw cli::usage_error("more than one input file ('" + p.operands[0] + "', '" + p.operands[1] + "')");
  }
  o.input = p.operands[0];
  for (const cli::Parsed::Given& g : p.options) {
    if (g.name == "--output") {
      if (g.value.empty()) throw cli::usage_error("--output: empty file name");
      o.output = g.value;
    } else {
      crystalio::take_read_option(o, g);
    }
  }
  crystalio::check_read_options(o);
  return o;
}

}  // namespace kestrin::import
