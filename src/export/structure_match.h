// The structure file kestrin read, matched to the report it wrote: the
// source of exact charges and of the crystal for the Ewald sum.
#pragma once

#include <string>
#include <vector>

#include "cluster/cluster.h"
#include "structure/crystal.h"

namespace kestrin::exporter {

// Checks that the report was made from this structure: the same centre, an
// ion for every index of the feff block with the ligand's symbol, and every
// ligand an image of its ion under a whole lattice translation to the
// printed precision. Then fills the charge of every site (q[0] the centre's)
// from the structure (every ion must carry one). Throws cli::Error (naming
// no file) saying what does not match.
void match_structure(const Cluster& f, const Crystal& s, std::vector<double>& q);

}  // namespace kestrin::exporter
