// The crystal's potential at many points at once, anywhere in space: at an
// ion's site with that ion left out, or between the ions. The reciprocal-space
// sum's structure factors are formed once and shared by every point.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "ewald/ewald.h"

namespace kestrin {

struct PointPotentials {
  std::vector<double> potential;  // charge per length, one per point (multiply by Coulomb's constant)
  double bound = 0.0;             // the neglected terms of both sums, at most this at every point
  double alpha = 0.0;             // the Gaussian width used, 1/length
};

// A point of the sum: where, and the ion (0-based index into the cell's
// ions) whose own image sits there and is left out; -1 for none.
struct EwaldPoint {
  Vec3 r;
  long own = -1;
};

// The potential of the infinite crystal at each point: every image of every
// ion, less the point's own ion. Any length unit, the same for lattice,
// positions and points; charges in any unit. The zero is Ewald's: the cell
// average of the neutral crystal (a charged cell gets the uniform
// neutralising background). Both sums stop where their neglected terms are
// below `tolerance` (charge per length) at every point. Throws cli::Error
// (naming no file) for a cell of no volume, a point on an ion that is not
// its own, a sum beyond max_ewald_terms.
PointPotentials ewald_at_points(const std::array<Vec3, 3>& lattice, std::span<const Vec3> pos,
                                std::span<const double> q, std::span<const EwaldPoint> points, double tolerance);

}  // namespace kestrin
