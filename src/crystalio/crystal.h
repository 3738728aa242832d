// What every crystal reader hands on (to kestrin-import's writer, to
// kestrin-embed): the cell and the ions of one structure in Bohr, with what
// the source said about them.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/error.h"
#include "structure/crystal.h"
#include "structure/structure.h"

namespace kestrin::crystalio {

// A fault of the input found by a step that does not know the file's name:
// the program names it (cli/error.h).
struct InputError : cli::Error {
  explicit InputError(const std::string& message) : cli::Error({}, message) {}
};

// The core model (structure/crystal.h) with what the source said about it.
// Charges carried by the source (a charge block) are the ions' q; NaN: none.
struct Crystal : kestrin::Crystal {
  std::string format;        // "CIF", "POSCAR", "extended XYZ", "XYZ", "kestrin"
  std::string spacegroup;    // CIF only
  std::string symmetry;      // how the symmetry was taken, CIF only
  int merged = 0;            // images dropped as duplicates of another image
  std::vector<std::string> notes;  // further header comment lines
  std::vector<std::string> warnings;  // header comment lines that also go to standard error
};

// Charges are written with five decimals in nine columns.
inline constexpr double charge_scale = 1e5;
inline constexpr double max_abs_charge = 100.0;  // "-99.99999" fills the nine columns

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

}  // namespace kestrin::crystalio
