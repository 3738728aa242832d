// How one strategy of the search ended, the same for every strategy.
#pragma once

namespace kestrin::shell {

// complete: every image is in the table. stopped: the search ends here, on
// an overflow of the table or a spent budget (work.spent() tells which).
// passed: the cell is not of the strategy's kind, or it walked too long
// without settling; the dispatcher hands the cell to the next strategy.
enum class Ended { complete, stopped, passed };

inline Ended ended(bool complete) { return complete ? Ended::complete : Ended::stopped; }

}  // namespace kestrin::shell
