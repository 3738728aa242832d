// The crystal as kestrin-import reads it: its readers, its centre and its
// charges, through its own code and options.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "crystalio/options.h"
#include "crystalio/read.h"
#include "structure/crystal.h"

namespace kestrin::embed {

struct Loaded {
  Crystal crystal;                 // the centre first; every ion's q as kestrin assigns it, neutralised
  std::string centre;              // e.g. "ion 3 of the source, Co (site Co1)"
  std::string charges;             // where the charges came from
  double remainder = 0.0;          // the cell's charge spread over its ions, e
  std::vector<std::string> warnings;  // every warning kestrin-import gives for the same file and options
  std::set<std::string> guessed;      // the species whose charges --charges=guess chose
  std::vector<crystalio::Contact> contacts;  // ions closer than chemistry allows, as the warnings give them
};

// Reads `input` as kestrin-import does with the same options. A cell whose
// charges add up to more than neutral_per_ion e per ion is refused unless
// `neutralise`; a smaller remainder, or any with it, is spread evenly.
// Throws cli::Error naming the file.
Loaded load_crystal(const std::string& input, const crystalio::ReadOptions& o, bool neutralise);

// The same on a crystal already read (by read_structure or
// prepare_structure with `o`): a cluster is refused, the charges checked and
// spread as above. Throws cli::Error naming `name`.
Loaded load_reading(const crystalio::Reading& in, const crystalio::ReadOptions& o, bool neutralise,
                    const std::string& name);

inline constexpr double neutral_per_ion = 1e-4;

// A structure without a cell has no Madelung potential to reproduce.
inline constexpr const char* cluster_refusal =
    "a cluster file (no lattice, no Madelung potential): kestrin-embed needs a crystal";

}  // namespace kestrin::embed
