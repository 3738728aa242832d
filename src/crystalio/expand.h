// From the sites of an asymmetric unit and the symmetry operators to the
// ions of the whole unit cell: occupancy rules, images, wrapping, merging.
#pragma once

#include <string>
#include <vector>

#include "crystalio/crystal.h"
#include "lattice/images.h"

namespace kestrin::crystalio {

// An occupancy within this of 1 counts as full: files print 0.9999 or 1.0001
// for sites that are full within their own rounding.
inline constexpr double full_occupancy_room = 1e-3;

// Cells beyond this are refused before any further work: ten thousand ions
// is far past kestrin's 500 and bounds the quadratic merge below.
inline constexpr int max_expanded_ions = 10000;

struct Site {
  std::string label;
  std::string el;
  double frac[3];
  double occ = 1.0;
  double ox = NAN;
  std::string isotope = {};  // as Ion::isotope
};

// x' = rot x + tran, in fractional coordinates.
struct SymOp {
  int rot[3][3];
  double tran[3];
};

enum class OccupancyRule { strict, majority };

// Sites that share a position (within `tol` Angstrom) or are not full. Under
// the strict rule any such site is an InputError naming the sites and their
// occupancies; under the majority rule the species of largest occupancy is
// kept (the first one on a tie) and taken as full, and a line for each
// change goes to `notes`. `cell` is c.cell, in Bohr.
std::vector<Site> settle_occupancy(const std::vector<Site>& sites, const Cell& cell, double tol,
                                   OccupancyRule rule, std::vector<std::string>& notes);

// Appends to c.ions the images of every site under every operator, wrapped
// into [0, 1), in site order with each site's images together (the identity
// image first when ops[0] is the identity). Images of one site closer than
// `tol` Angstrom (minimum image) are kept once and counted in c.merged;
// images of two different sites that close are an InputError.
void expand_sites(Crystal& c, const std::vector<Site>& sites, const std::vector<SymOp>& ops, double tol);

// Wraps a fractional coordinate into [0, 1); -1e-17 gives 0, not 1.
double wrap_unit(double x);

// Whether some image of fractional position b lies closer than `tol`
// Angstrom to fractional position a (the nearest image, however skewed the
// cell), prepared once for a cell and a tolerance: the merge and the
// occupancy grouping ask it of every pair of positions.
class ImageWithin {
 public:
  ImageWithin(const Cell& cell, double tol);
  bool operator()(const double a[3], const double b[3]) const;

 private:
  Images images_;
  double tol_;
  double r_;  // the search radius, Bohr: tol a little widened
};

}  // namespace kestrin::crystalio
