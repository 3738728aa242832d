// The fit of an embedding array: the smallest change of the outer (zone 3)
// charges after which the array's potential at every inner site equals the
// crystal's, and the array is neutral and free of a dipole.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace kestrin::embed {

using Point = std::array<double, 3>;

struct FitProblem {
  std::vector<Point> pos;            // the array's centres, Angstrom, about the centre (the origin)
  std::vector<double> q;             // their charges as the crystal has them, e
  std::vector<std::size_t> sites;    // zone 1 and zone 2: where the potential is held
  std::vector<double> target;        // the crystal's site potential at each, volts
  std::vector<std::size_t> fitted;   // zone 3: the charges that may change
};

// How far the fitted array misses each kind of constraint, at most: the
// potential's rounding is counted in, the charge's and dipole's sums carry
// no rounding of their terms.
struct Misses {
  double potential = 0.0;  // largest |array - target| over the sites, volts
  double charge = 0.0;     // |total charge|, e
  double dipole = 0.0;     // |dipole about the centre|, e Angstrom
};

struct FitResult {
  std::vector<double> q;   // every centre's charge after the fit
  Misses misses;
  long rank = 0;           // of the constraint matrix
  long constraints = 0;
};

// The constraints are met when no site misses by more than this, and the
// charge (and the dipole over the array's radius) by no more than the other.
inline constexpr double potential_tolerance_volt = 1e-9;
inline constexpr double charge_tolerance_e = 1e-12;

// Minimum-norm change of the fitted charges meeting every constraint, by a
// complete orthogonal decomposition of the row-scaled constraint matrix.
// Throws cli::Error (naming no file) when there are fewer charges than
// constraints, or the constraints cannot be met to their tolerances.
FitResult fit_charges(const FitProblem& p);

// Potential in volts at site `i` of the array of every centre but `i`.
double site_potential(const std::vector<Point>& pos, const std::vector<double>& q, std::size_t i);

// How far `q` misses the problem's constraints.
Misses misses_of(const FitProblem& p, const std::vector<double>& q);

}  // namespace kestrin::embed
