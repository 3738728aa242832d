// Basis reduction under the metric of the search, the reduced vectors
// summed exactly enough, and their frame.
//
// A cell whose vectors are far from the shortest ones (c nearly a large
// multiple of a, say) leaves the search walking long runs of empty slabs.
// Such cells are searched over a reduced basis instead, with every candidate
// mapped back to its own translation for the exact test, and the images put
// in order afterwards.
#pragma once

#include <cstdint>

#include "shell/frame.h"
#include "shell/numeric.h"

namespace kestrin::shell {

// The reduced vectors, each component summed in double-double so that
// cancelling terms leave it as accurate as the cell's own.
void reduced_vectors(const double cell[3][3], const int64_t u[3][3], real vec[3][3]);

// The reduced vectors under the metric of the search: lengths in units of
// the cutoff, and a part that grows with the steps. Any image within the
// cutoff whose translation x is 32-bit has |offset|^2 / rcut^2 +
// |x|^2 / (3 2^62) <= 2, so a basis reduced under it is short both in space
// and in steps.
void scaled_vectors(const double cell[3][3], double rcut, const int64_t u[3][3], real w[3][6]);

// Gram-Schmidt of the first n vectors w: ws[i] the orthogonal parts, bb[i]
// their squared lengths, mu[i][t] the coefficient of ws[t] in w[i]; false
// when one before the last does not stand clear of those before it (the
// last one's part may be lost to rounding until it is reduced).
bool orthogonalize(const real w[3][6], int n, real ws[3][6], real bb[3], real mu[3][3]);

// LLL reduction of the cell's vectors under the metric of the search, with
// the integer transformation u[k][j] (coefficient of cell vector k in
// reduced vector j). A reduction whose coefficient would grow past 2^52
// (beyond which the reduced vectors could not be summed exactly) is left
// undone, and where the steps do not settle it stops with the basis reduced
// so far: any such basis is a basis of the lattice, only a less useful one.
void lll_reduce(const double cell[3][3], double rcut, int64_t u[3][3]);

// The reduced vectors in loop order, the farthest from the plane of the
// other two first and the shortest last, and their frame.
bool reduced_frame(const real red[3][3], real fv[3][3], Frame& f);

// The whole numbers t for which every x[k] + t step[k] is 32-bit, exactly;
// false when there are none.
bool box_steps(const wide x[3], const wide step[3], wide& lo, wide& hi);

}  // namespace kestrin::shell
