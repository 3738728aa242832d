// The potential of point charges by direct summation: the one Coulomb sum of
// every program (kestrin-export's check at the centre, kestrin-embed's fit
// at the sites and its check at the points).
#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "lattice/lattice.h"

namespace kestrin {

inline constexpr std::size_t no_centre = std::numeric_limits<std::size_t>::max();

struct Potential {
  double volts = 0.0;
  double magnitude = 0.0;  // the sum of the terms' magnitudes, volts: what its rounding scales with
};

// The potential at `at` (Angstrom) of charges `q` (e) at `pos` (Angstrom),
// every centre but `skip`. The terms are summed with Neumaier's
// compensation: ten thousand charges of a few e would otherwise leave some
// 1e-12 of the magnitude in the sum, near the fit's 1e-9 V.
Potential coulomb_at(std::span<const Vec3> pos, std::span<const double> q, const Vec3& at, std::size_t skip = no_centre);

// The same at many points, in volts, no centre skipped, summed plainly: the
// check's points are judged on deviations of 1e-10 V and more, far above
// the plain sum's rounding, and compensation would add a fifth to its time.
std::vector<double> coulomb_at(std::span<const Vec3> pos, std::span<const double> q, std::span<const Vec3> points);

}  // namespace kestrin
