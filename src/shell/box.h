// The searches that enumerate translations plainly: the printed box
// (strategy `box`) and the infinite cutoff (strategy `infinite_cutoff`).
#pragma once

#include <cstdint>

#include "shell/sink.h"

namespace kestrin::shell {

// The plain enumeration of the box |i_k| <= bound[k]. Visits: the box's
// candidates, (2 bound + 1)^3 per ion.
bool box_search(Sink& sink, const int64_t bound[3]);

// Every translation in 32 bits qualifies under an infinite cutoff; the first
// ones in enumeration order fill the table. Visits: at most
// max_ligands + 1 per ion that can qualify, or the box of ranges 1 where
// sums may overflow.
bool infinite_cutoff_search(const Structure& s, Sink& sink);

}  // namespace kestrin::shell
