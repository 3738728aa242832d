// The rounding room of the exact test: how far past the cutoff and inside
// the threshold a search must look so that rounding never hides an image.
#include "shell/room.h"

#include <algorithm>
#include <cmath>

#include "structure/structure.h"

namespace kestrin::shell {

namespace {

// Each component of the exact test rounds at most seven times, each time by
// at most 2^-53 of what it sums: the distance moves by less than 1.4e-15 of
// the terms and positions. These shares leave room above that.
constexpr real lean_share = 4e-15L;
constexpr real position_share = 2e-15L;
// Rounding is followed up to this share of the distance only: beyond it
// (positions some 1e8 times the cutoff from the origin, or terms that cancel
// to one part in 1e8) rounding alone decides, and following it would mean
// walking every 32-bit translation.
constexpr real followed_share = 1e-7L;

}  // namespace

real rounding_room(real limit, real cond, real terms, real off, real pos) {
  const real lean = lean_share * std::min(cond * (limit + off), terms + limit + off);
  const real own = position_share * (limit + pos + off);
  return std::min(lean + own, followed_share * (limit + off));
}

bool ion_offset(const Structure& s, int i, IonOffset& o) {
  bool finite = true;
  o.pos = 0;
  for (int j = 0; j < 3; ++j) {
    o.v[j] = static_cast<real>(s.xyz[i][j]) - static_cast<real>(s.xyz[1][j]);
    finite = finite && std::isfinite(s.xyz[i][j]) && std::isfinite(s.xyz[1][j]);
    o.pos += std::fabs(static_cast<real>(s.xyz[i][j])) + std::fabs(static_cast<real>(s.xyz[1][j]));
  }
  o.off = length(o.v);
  return finite;
}

}  // namespace kestrin::shell
