// What every reader of kestrin-import hands to the writer: the cell and the
// ions of one structure in Bohr, with what the source said about charges.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "lattice/lattice.h"
#include "structure/structure.h"

namespace kestrin::import {

// A fault of the input; its text completes "kestrin-import: FILE: ".
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Ion {
  std::string el;     // element symbol as written to the kestrin file
  std::string label;  // CIF site label; empty for other formats
  double xyz[3];      // Cartesian, Bohr
  double ox = NAN;    // oxidation number from the source; NaN when none
};

struct Crystal {
  bool cluster = false;      // no cell: kestrin takes its 100 Bohr box
  Cell cell{};               // cell[i] = lattice vector i (a, b, c), x y z in Bohr
  std::vector<Ion> ions;
  std::vector<double> q;     // charges carried by the source, one per ion; empty: none
  std::string format;        // "CIF", "POSCAR", "extended XYZ", "XYZ", "kestrin"
  std::string spacegroup;    // CIF only
  std::string symmetry;      // how the symmetry was taken, CIF only
  int merged = 0;            // images dropped as duplicates of another image
  std::vector<std::string> notes;  // further header comment lines
};

// More ions than kestrin's table holds.
inline InputError too_many_ions(long n) {
  return InputError("the cell has " + std::to_string(n) + " ions; kestrin takes at most " + std::to_string(max_ions));
}

// Scale factors and coordinates can multiply past the largest double.
inline void check_finite(const Crystal& c) {
  for (const auto& v : c.cell) {
    for (double x : v) {
      if (!std::isfinite(x)) throw InputError("a lattice vector is out of range");
    }
  }
  for (std::size_t i = 0; i < c.ions.size(); ++i) {
    for (double x : c.ions[i].xyz) {
      if (!std::isfinite(x)) throw InputError("ion " + std::to_string(i + 1) + " lies out of range");
    }
  }
}

}  // namespace kestrin::import
