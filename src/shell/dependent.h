// The search of cells with whole-number dependent vectors (strategy
// `dependent`).
#pragma once

#include <cstdint>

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
// holds is an overflow at once. Returns 1 when the search is complete, 0 on
// overflow, -1 when the cell is not of this kind or the plane is too dense
// to walk.
//
// Visits: at most 4e6 steps of the plane and recurrences together.
int kernel_search(const Structure& s, double rcut, const int64_t u[3][3], const real red[3][3], real cond, real terms,
                  Ligands& lig, Work& work);

}  // namespace kestrin::shell
