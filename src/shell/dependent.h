// The search of cells with whole-number dependent vectors (strategy
// `dependent`).
#pragma once

#include <cstdint>

#include "shell/ended.h"
#include "shell/numeric.h"
#include "shell/shell.h"

namespace kestrin {
struct Structure;
}

namespace kestrin::shell {

// Cells whose vectors are whole-number dependent (a equal to c, say): the
// reduced basis then holds a zero vector, column k of u, every image recurs
// under each translation by that kernel, and the cell's own frame has no
// thickness to bound anything by. The images are found in the plane of the
// two other reduced vectors, and each one's recurrences within the 32-bit
// translations go through the exact test; more recurrences than the table
// holds is an overflow at once. Passed on when the cell is not of this kind
// or the plane is too dense to walk.
Ended dependent_search(const Structure& s, double rcut, const int64_t u[3][3], const real red[3][3], real cond, real terms,
                  Ligands& lig, Work& work);

// Its visits, steps of the plane and tests of recurrences together: each
// counts one toward give_up_steps before the next, past which the cell goes
// back to the dispatcher, and only the test that overflows the table
// ends the search without counting. A search that ends here visits at most
// give_up_steps + 1 whatever images it finds.
inline constexpr int64_t dependent_visit_bound() { return give_up_steps + 1; }

}  // namespace kestrin::shell
