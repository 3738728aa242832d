// The check of an embedding: the array's potential against the crystal's at
// random points of the quantum region and at the zone-1 sites.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "embed/fit.h"
#include "structure/crystal.h"

namespace kestrin::embed {

inline constexpr long check_point_count = 1000;
inline constexpr uint64_t default_seed = 20000;
// Points nearer an ion than this are drawn again: the potential there is
// the ion's, not the crystal's. A quantum region must reach beyond it, or
// every point would lie within the centre's.
inline constexpr double point_clearance_ang = 0.1;
// At most this many candidates are drawn for each point wanted: a region
// almost wholly within its ions' clearance gives up instead of drawing for
// ever. A sphere keeps about half its cube's candidates, so only a region
// whose clear part is below some 1/500 of it fails.
inline constexpr long max_draws_per_point = 1000;

// A number in [0, 1) from the top 53 bits of a 64-bit generator word: the
// same on every platform, unlike the library's distributions.
double unit_interval(uint64_t word);

// `count` points uniform in the shell inner < |p| <= outer about the origin
// (inner 0: the sphere), drawn from `g`, the 64-bit Mersenne Twister (three
// words a candidate in the cube of the outer sphere, kept when inside the
// shell), each at least point_clearance_ang from every centre of `pos`.
// Empty when count * max_draws_per_point candidates leave fewer than `count`.
std::vector<Point> check_points(std::mt19937_64& g, long count, double inner, double outer,
                                const std::vector<Point>& pos);

// The crystal's Ewald potential, in volts, about the centre (Angstrom).
struct CrystalPotential {
  std::vector<double> site;  // at each cell ion, its own ion left out
  double bound = 0.0;        // volts: the Ewald sums' neglected terms
};
CrystalPotential crystal_sites(const Crystal& crystal);
// At points between the ions (every ion counted). Throws cli::Error.
std::vector<double> crystal_at(const Crystal& crystal, const std::vector<Point>& points, double& bound);

struct Deviation {
  double rms = 0.0, max = 0.0;  // volts
};
Deviation deviation(const std::vector<double>& a, const std::vector<double>& b);

// The array's potential in volts at each point.
std::vector<double> array_at(const std::vector<Point>& pos, const std::vector<double>& q, const std::vector<Point>& points);

}  // namespace kestrin::embed
