// The command line of kestrin-embed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "crystalio/options.h"

namespace kestrin::embed {

enum class Code { orca, gaussian, nwchem, turbomole, xtb, psi4 };

struct Options {
  std::string input;                     // the structure file; "-" standard input
  std::string dir;                       // -o DIR
  crystalio::ReadOptions read;              // kestrin-import's reading, centre and charge options
  double qm = 0.0;                       // --qm R, Angstrom
  double boundary = 0.0;                 // --boundary W
  double zone2 = 0.0;                    // --zone2 R2; 0: the default
  double radius = 0.0;                   // --radius R3; 0: the default
  bool fit = true;                       // --no-fit clears it
  bool neutralise = false;
  uint64_t seed;
  Code code = Code::orca;
  std::string method;                    // empty: the code's default
  int mult = 0;                          // 0: by the electron count's parity
  std::map<std::string, std::string> ecp;  // boundary element -> pseudopotential
  bool help = false, version = false;
};

// Throws cli::Error (status 2).
Options parse_options(const std::vector<std::string>& args);

extern const char* const usage_text;

}  // namespace kestrin::embed
