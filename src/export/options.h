// The command line of kestrin-export.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "codes/formats.h"

namespace kestrin::exporter {

struct ExportOptions {
  std::string input = "ligands.dat";  // "-" is standard input
  std::optional<Format> to;
  std::string output = "-";           // "-" is standard output
  std::optional<double> qm;           // radius of the quantum region, Angstrom
  std::string qm_out;
  bool check = false;
  bool shells = false;                // print the shells of the report
  std::string structure;              // empty: charges from ligands.dat
  std::string edge = "K";             // FEFF's absorption edge
  std::size_t max_atoms = 1000;       // FEFF's ATOMS at most, the absorber included (its default size)
  bool help = false, version = false;
};

// Reads the arguments after the program name (cli::parse's conventions).
// Throws a usage error (cli::Error, status 2); none when help or version is
// asked for.
ExportOptions parse_options(const std::vector<std::string>& args);

// The text of --help.
std::string usage_text();

}  // namespace kestrin::exporter
