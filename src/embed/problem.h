// The fit problem of an embedding array: every charge of the array, the
// crystal's potential held at the zone-1 and zone-2 sites, and zone 3's
// charges free to change. kestrin-embed fits it; the fit's tests build it
// the same way.
#pragma once

#include "embed/array.h"
#include "embed/check.h"
#include "embed/fit.h"

namespace kestrin::embed {

// Sites in zone order (quantum region, boundary, zone 2), each held at the
// crystal's site potential of the cell ion it is an image of.
FitProblem fit_problem(const Array& a, const Zones& z, const CrystalPotential& crystal);

}  // namespace kestrin::embed
