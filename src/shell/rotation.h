// Which rows of a slab come near the centre is a rotation: each row moves
// the points of its line by b3 along c, modulo c3. Where the rows are far
// apart along c and close across it, margins pass over few rows at a time;
// the first row whose line comes near is found directly instead, by
// Euclid's algorithm on the rotation scaled to integers.
#pragma once

#include "shell/numeric.h"

namespace kestrin::shell {

// Least x >= 0 with (a x + b) mod m in [lo, hi], for 0 <= a, b < m and
// 0 <= lo <= hi < m; -1 when there is none. Each level of the recursion
// at least halves m.
wide first_wide(wide a, wide b, wide m, wide lo, wide hi);

}  // namespace kestrin::shell
