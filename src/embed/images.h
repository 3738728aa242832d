// kestrin's shell search run in process for the embedding: every image of
// the cell's ions within a cutoff of the centre, in kestrin's order.
#pragma once

#include <vector>

#include "cluster/cluster.h"
#include "structure/crystal.h"

namespace kestrin::embed {

// Every image within `rcut` Bohr of the crystal's first ion (the centre) but
// the centre itself, in kestrin's order (distance with its tie-break, then
// enumeration order). Throws cli::Error when the crystal has more ions than
// kestrin takes, or the search overflows kestrin's table (the message names
// `asked`, Angstrom: the radius the user asked for, not the search's margin)
// or gives up.
std::vector<Image> search_images(const Crystal& c, double rcut, double asked);

}  // namespace kestrin::embed
