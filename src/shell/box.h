// The searches that enumerate translations plainly: the printed box
// (strategy `box`) and the infinite cutoff (strategy `infinite_cutoff`).
#pragma once

#include <cstdint>

#include "shell/ended.h"
#include "shell/sink.h"

namespace kestrin::shell {

// The plain enumeration of the box |i_k| <= bound[k].
Ended box_search(Sink& sink, const int64_t bound[3]);

// Its visits: the loops give every translation of the box one exact test
// per ion and walk nothing else, so the tests are exactly
// nat (2 b1 + 1)(2 b2 + 1)(2 b3 + 1), held here to the 64-bit range.
int64_t box_visit_bound(int32_t nat, const int64_t bound[3]);

// Every translation in 32 bits qualifies under an infinite cutoff; the first
// ones in enumeration order fill the table. Visits: at most
// max_ligands + 1 per ion that can qualify, or the box of ranges 1 where
// sums may overflow.
Ended infinite_cutoff_search(const Structure& s, Sink& sink);

// Its visits, when some ion lies at an infinite offset from ion 1 (ion 1 at
// infinity puts every other ion there): that ion qualifies under every
// translation, so a translation begins only while the table holds at least
// one image per translation done, that is at most nlig + 1 translations of
// nat tests each; the box of ranges 1 takes 27 translations. Without such an
// ion no bound holds (vectors under the threshold leave vast runs of
// translations empty) and the budget ends the search: -1.
int64_t infinite_cutoff_visit_bound(const Structure& s, int32_t nlig);

}  // namespace kestrin::shell
