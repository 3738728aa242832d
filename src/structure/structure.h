// The cell and the ion table, read from the structure file, with the charges.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrin {

inline constexpr int max_ions = 500;
// Angstrom per Bohr: every Angstrom value the tool prints or reads is one
// multiplication or division by this factor.
inline constexpr double bohr_to_angstrom = 0.529177;
// Edge in Bohr of the cubic box that holds a file without lattice vectors.
inline constexpr double cluster_box = 100.0;

// Slots are numbered from 1 as in the file; slot 0 is unused.
struct Structure {
  double cell[3][3];  // cell[j][i]: component j (x, y, z) of lattice vector i (a, b, c)
  char el[max_ions + 1][2];
  double xyz[max_ions + 1][3];
  double q[max_ions + 1];
  int32_t nat;
  double qsum;    // sum of the formal charges of the stored ions
  int32_t nzero;  // stored ions whose formal charge is exactly zero
};

// Start-up state: cell, coordinates and charges zero, symbols blank, no ions.
void clear_structure(Structure& s);

double formal_charge(const char el[2]);

// Reads the cell (or takes the cluster box) and the coordinate section,
// giving each stored ion its formal charge. `incoor_name` is the 80-byte text.
void read_structure(Structure& s, std::string_view incoor_name);

// Reads the Hirshfeld block that may follow, or takes the neutralising guess.
void charge_stage(Structure& s);

}  // namespace kestrin
