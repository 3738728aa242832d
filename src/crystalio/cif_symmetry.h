// The symmetry of one CIF data block: the file's operator loop when there is
// one, else a Hall symbol, a Hermann-Mauguin name or a table number, each
// only where it settles the setting. Anything short of that is an error.
#pragma once

#include <gemmi/cifdoc.hpp>

#include <string>
#include <vector>

#include "crystalio/expand.h"

namespace kestrin::crystalio {

// Two cell angles agree within this many degrees when they settle the axes of
// an R group; published angles carry at most three decimals.
inline constexpr double angle_room = 1e-3;

struct CifSymmetry {
  std::vector<SymOp> ops;  // the identity first
  std::string group;       // e.g. "P 42/m n m (136)"; "unidentified" when no table entry fits
  std::string how;         // e.g. "operator loop, 16 operators"
};

// `angles` are alpha, beta and gamma in degrees. Throws InputError.
CifSymmetry cif_symmetry(gemmi::cif::Block& block, const double angles[3]);

}  // namespace kestrin::crystalio
