// The command line of kestrin-import.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "import/expand.h"

namespace kestrin::import {

// A fault of the command line (status 2).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class Format { detect, cif, poscar, xyz, kestrin };

struct Options {
  std::string input;   // "-" for standard input
  std::string output;  // empty: standard output
  Format format = Format::detect;
  std::string centre;
  std::map<std::string, double> charges;  // element symbol -> charge
  bool oxidation = false;                 // --charges=oxidation
  OccupancyRule occupancy = OccupancyRule::strict;
  double merge_tol = 0.01;  // Angstrom
  std::string block;
  std::vector<std::string> species;
  int frame = 1;
  bool help = false;
  bool version = false;
};

// Throws UsageError.
Options parse_options(const std::vector<std::string>& args);

extern const char* const usage_text;

}  // namespace kestrin::import
