// The embedding array: every image of the crystal's ions within a sphere
// about the centre, as kestrin's shell search finds and orders them, cut in
// whole shells and divided into zones.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "embed/fit.h"
#include "embed/images.h"
#include "cluster/cluster.h"

namespace kestrin::embed {

// The largest array the default takes (the centre included).
inline constexpr long default_array_size = 10000;

// Zone 1 is the quantum region and the boundary ions; zone 2 keeps its
// crystal charges; zone 3's are fitted. embedding.xyz names the last two by
// their role, "fixed" and "fitted" (embedding_xyz.h).
enum class Zone { qm, boundary, zone2, zone3 };

// Every vector is indexed as the cluster's sites are: the centre 0, then
// kestrin's order.
struct Array {
  Cluster cluster;
  std::vector<Point> pos;        // Angstrom about the centre, as the files keep them
  std::vector<double> q;         // the crystal's charges
  std::vector<long> ion;         // 0-based cell ion of each centre
  std::vector<double> dist;      // Angstrom from the centre, geometric
  double radius = 0.0;           // the sphere's radius, Angstrom (its outermost shell)
};

// The array of whole shells within `radius` Angstrom, or with radius 0 the
// largest whole-shell sphere of at most default_array_size centres. Throws
// cli::Error when the search cannot be made.
Array build_array(const Crystal& crystal, double radius);

struct Zones {
  std::vector<Zone> of;             // one per centre of the array
  std::vector<std::size_t> qm, boundary, zone2, zone3;  // centre indices
  double zone2_radius = 0.0;        // Angstrom
};

// Zone 1: the quantum region (whole shells within r_qm) and the cations of
// the whole shells in (r_qm, r_qm + width]; zone 2 to `r2` (0: the smallest
// whole-shell radius holding min_zone2 centres beyond zone 1); zone 3 the
// rest. Throws cli::Error (status 2) for radii out of order, 1 for a
// quantum region or zone 2 the array does not exceed.
Zones make_zones(const Array& a, double r_qm, double width, double r2);

inline constexpr long min_zone2 = 500;

}  // namespace kestrin::embed
