// The cell and the ion table, read from the structure file, with the charges.
#pragma once

#include <cstdint>
#include <string_view>

#include "structure/units.h"

namespace kestrin {

class LineReader;

inline constexpr int max_ions = 500;
// A cluster has no cell: it gets a cube of this edge in Bohr, so that its
// images lie beyond any cutoff that suits a molecule.
inline constexpr double cluster_edge = 100.0;
// Characters of an element symbol: longer ones are cut, shorter ones filled with blanks.
inline constexpr int symbol_width = 2;

// Slots are numbered from 1 as in the file; slot 0 is unused.
struct Structure {
  double cell[3][3];  // cell[j][i]: component j (x, y, z) of lattice vector i (a, b, c)
  char el[max_ions + 1][symbol_width];
  double xyz[max_ions + 1][3];
  double q[max_ions + 1];
  int32_t nat;
  double qsum;    // sum of the formal charges of the stored ions
  int32_t nzero;  // stored ions whose formal charge is exactly zero
  bool cluster;    // no lattice vectors: the cell is the cluster box
  bool hirshfeld;  // the charges came from the file's Hirshfeld block
};

// Start-up state: cell, coordinates and charges zero, symbols blank, no ions.
void clear_structure(Structure& s);

double formal_charge(const char el[symbol_width]);

// An element symbol as the 2-character text that records print.
inline std::string_view sym(const char el[symbol_width]) { return {el, symbol_width}; }

// Whether a reading writes its console lines: kestrin's run does; the
// library reader (load.h) does not.
enum class Echo { on, off };

// Where a reading of the structure file takes its lines from.
struct StructureInput {
  LineReader& lines;
  Echo echo;
};

// Reads the cell (or takes the cluster box) and the coordinate section,
// giving each stored ion its formal charge. `incoor_name` is the 80-byte text.
void read_structure(Structure& s, const StructureInput& in, std::string_view incoor_name);

// Reads the Hirshfeld block that may follow, or takes the neutralising guess.
void charge_stage(Structure& s, const StructureInput& in);

}  // namespace kestrin
