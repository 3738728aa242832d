// The rounding room of the exact test, shared by every strategy.
#pragma once

#include "shell/numeric.h"

namespace kestrin {
struct Structure;
}

namespace kestrin::shell {

// Room for every rounding error of the exact test and of the frame near a
// distance `limit`, for an ion `off` from ion 1 with positions of sizes
// adding up to `pos`: the terms of an offset outgrow it by as much as a and
// b lean into the planes below them (`cond`, but never past the bound
// `terms`), and the positions add their own rounding (room.cpp).
real rounding_room(real limit, real cond, real terms, real off, real pos);

// Margins (how far a candidate missed both limits) and the run of steps
// surely inside the threshold keep this many rooms: a margin is read at one
// candidate and relied on at another, whose own rounding may go the other
// way, with room to spare.
inline constexpr real margin_rooms = 4;

// Ion i as every search starts from it: its offset from ion 1, the length
// of that offset and the sizes of their positions added up, all that its
// rounding room needs besides the cell.
struct IonOffset {
  real v[3];
  real off;
  real pos;
  real room(real limit, real cond, real terms) const { return rounding_room(limit, cond, terms, off, pos); }
};

// False when either position is not finite: such an ion never qualifies
// under a finite cutoff.
bool ion_offset(const Structure& s, int i, IonOffset& o);

}  // namespace kestrin::shell
