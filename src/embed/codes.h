// The files for the quantum-chemistry code: its point charges, written by
// kestrin-export's writers, and an input skeleton around the quantum region.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "embed/array.h"
#include "embed/options.h"

namespace kestrin::embed {

struct OutFile {
  std::string name;  // within DIR
  std::string text;
};

struct Skeleton {
  Code code = Code::orca;
  std::string method;                      // empty: the code's default
  long charge = 0;                         // the quantum region's, rounded
  int mult = 1;
  std::map<std::string, std::string> ecp;  // ORCA's boundary pseudopotentials
};

// The default method (and basis) of each code, as the manual names them.
std::string default_method(Code c);

// The code's files. For ORCA the boundary ions are embedding potentials in
// the input, not point charges; a boundary element without --ecp is an error
// (cli::Error, status 2) listing those that need one.
std::vector<OutFile> code_files(const Array& a, const Zones& z, const std::vector<double>& q, const Skeleton& s);

// For ORCA, a boundary element without a pseudopotential is an error
// (cli::Error, status 2) listing those that need one.
void require_ecp(const Array& a, const Zones& z, const Skeleton& s);

// For NWChem under a def2 set, a quantum element its library has no such set
// for (the lanthanides, the elements past Rn) is an error (cli::Error,
// status 2) naming it and the library's sets that have it.
void require_basis(const Array& a, const Zones& z, const Skeleton& s);

// The quantum region's electrons for the charge: sum of atomic numbers less it.
long electrons(const Array& a, const Zones& z, long charge);

// The quantum region as plain XYZ with its total charge in the comment.
std::string qm_xyz(const Array& a, const Zones& z, const std::vector<double>& q, double total);

}  // namespace kestrin::embed
