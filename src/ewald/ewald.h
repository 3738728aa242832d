// The electrostatic potential at one ion of a periodic crystal, by Ewald's
// split into a real-space and a reciprocal-space sum.
#pragma once

#include <cstdint>
#include <span>

#include "lattice/lattice.h"
#include "structure/crystal.h"

namespace kestrin {

struct EwaldResult {
  double potential = 0.0;  // Hartree per elementary charge (atomic units)
  bool background = false; // the cell was not neutral: a uniform background was added
  int64_t terms = 0;       // real-space images plus reciprocal vectors times ions
};

// Potential at ion `centre` (0-based) due to every other ion of the crystal
// and every periodic image, the centre's own images included, but not the
// centre itself. Lattice vectors, positions in Bohr; charges in elementary
// charges. A cell that is not neutral gets the uniform neutralising
// background. Both sums stop at radii fixed in advance from the Gaussian
// width so that the neglected terms are below 1e-12 of sum |q| divided by the
// shortest interionic distance. `width` is the Gaussian's alpha in 1/Bohr;
// 0 chooses it for the cell (the result does not depend on it beyond the
// neglected terms). Throws cli::Error (naming no file) for a cell of zero
// volume, ions that coincide, a cell needing more than `max_ewald_terms`
// terms, a centre out of range.
EwaldResult ewald_potential(const Cell& lattice, std::span<const Vec3> pos,
                            std::span<const double> q, std::size_t centre, double width = 0.0);

// The same for the ions of a crystal, each with its charge.
EwaldResult ewald_potential(const Crystal& c, std::size_t centre, double width = 0.0);

// A total charge below this share of sum |q| counts as neutral (rounding of
// the charges' sum).
inline constexpr double neutral_share = 1e-9;

// Beyond this many terms the sum would take minutes: such a cell is refused.
inline constexpr int64_t max_ewald_terms = 400'000'000;

}  // namespace kestrin
