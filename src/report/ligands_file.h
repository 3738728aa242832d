// Reading a ligands.dat that kestrin wrote: its three blocks, checked against
// one another, each value taken from the block that prints it most precisely.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "report/number_text.h"
#include "structure/units.h"

namespace kestrin {

struct LigandEntry {
  std::string el;                // symbol, trailing blank removed
  std::array<double, 3> bohr{};  // offset from the centre, Bohr
  std::array<double, 3> half{};  // half a unit in the last printed place of each, Bohr
  std::array<Decimal, 3> printed{};  // each as printed in its chosen block
  std::array<bool, 3> in_bohr{};     // whether that block is the Bohr one (else Angstrom)
  double q = 0.0;                // charge; NaN when its field overflowed
  double dist = 0.0;             // printed distance (tie-break included), Angstrom; NaN when no block holds it
  Decimal dist_printed{};        // the same in Angstrom, exactly as printed or converted
  int ion = 0;                   // index of the originating ion in the structure file, from 1
};

// The position in Angstrom or Bohr with `decimals` decimals, converted
// exactly from the printed value with kestrin's factor.
Decimal position(const LigandEntry& e, int axis, bool bohr, int decimals);

struct LigandsFile {
  std::string centre;               // the centre ion's symbol, trailing blank removed
  std::vector<LigandEntry> ligs;    // in kestrin's order (rank 1 first)
};

// Parses the whole text of a ligands.dat. Throws cli::Error (naming no file)
// with one line saying what is wrong, with the line number where there is
// one; `out` is then of no use.
void read_ligands(std::string_view text, LigandsFile& out);

}  // namespace kestrin
