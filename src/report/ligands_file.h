// Reading a ligands.dat that kestrin wrote: its three blocks, checked against
// one another, each value taken from the block that prints it most precisely.
#pragma once

#include <string_view>

#include "cluster/cluster.h"

namespace kestrin {

// Parses the whole text of a ligands.dat into its cluster, the centre's
// charge unknown (NaN). Throws cli::Error (naming no file)
// with one line saying what is wrong, with the line number where there is
// one; `out` is then of no use.
void read_ligands(std::string_view text, Cluster& out);

}  // namespace kestrin
