// The command line of kestrin-import.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "import/expand.h"

namespace kestrin::import {

enum class Format { detect, cif, poscar, xyz, kestrin };

// --charges: where the charges of the elements without --charge come from.
// `none`: nowhere; kestrin-import refuses a cell that would leave kestrin
// guessing. `formal`: kestrin's formal charges and neutralising guess, no
// charges written. `guess`: common oxidation states that make the cell neutral.
enum class ChargeRule { none, oxidation, formal, guess };

struct Options {
  std::string input;   // "-" for standard input
  std::string output;  // empty: standard output
  Format format = Format::detect;
  std::string centre;
  std::map<std::string, double> charges;  // element symbol -> charge
  ChargeRule charge_rule = ChargeRule::none;  // --charges
  OccupancyRule occupancy = OccupancyRule::strict;
  double merge_tol = 0.01;  // Angstrom
  std::string block;
  std::vector<std::string> species;
  int frame = 1;
  bool help = false;
  bool version = false;
};

// Throws a usage error (cli::Error, status 2); none when help or version
// is asked for.
Options parse_options(const std::vector<std::string>& args);

extern const char* const usage_text;

}  // namespace kestrin::import
