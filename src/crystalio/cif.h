// Small-molecule and inorganic CIF files (CIF 1.1 as the structure databases
// write them): one data block, its cell, its atom sites and its symmetry,
// expanded to the ions of the whole unit cell. Parsed with gemmi.
#pragma once

#include <string>
#include <string_view>

#include "crystalio/crystal.h"
#include "crystalio/expand.h"

namespace kestrin::crystalio {

struct CifOptions {
  std::string block;  // empty: the only block with atom sites
  OccupancyRule occupancy = OccupancyRule::strict;
  double merge_tol = 0.01;  // Angstrom
};

// Throws InputError.
Crystal read_cif(std::string_view text, const CifOptions& opt);

}  // namespace kestrin::crystalio
