// What every reader of kestrin-import hands to the writer: the cell and the
// ions of one structure in Bohr, with what the source said about charges.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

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
  std::string isotope = {};  // "D" or "T" for hydrogen read as such (el is "H"); else empty
};

struct Crystal {
  bool cluster = false;      // no cell: kestrin takes its 100 Bohr box
  double cell[3][3] = {};    // cell[i] = lattice vector i (a, b, c), x y z in Bohr
  std::vector<Ion> ions;
  std::vector<double> q;     // charges carried by the source, one per ion; empty: none
  std::string format;        // "CIF", "POSCAR", "extended XYZ", "XYZ", "kestrin"
  std::string spacegroup;    // CIF only
  std::string symmetry;      // how the symmetry was taken, CIF only
  int merged = 0;            // images dropped as duplicates of another image
  std::vector<std::string> notes;  // further header comment lines
  std::vector<std::string> warnings;  // header comment lines that also go to standard error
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

// Determinant of the cell: zero when the lattice vectors span no volume.
inline double cell_det(const double m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Fractional to Cartesian with the cell's lattice vectors.
inline void frac_to_cart(const double cell[3][3], const double f[3], double out[3]) {
  for (int j = 0; j < 3; ++j) out[j] = f[0] * cell[0][j] + f[1] * cell[1][j] + f[2] * cell[2][j];
}

}  // namespace kestrin::import
