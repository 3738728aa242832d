// Small periodic arrays of point charges for the Ewald tests, in the form
// the sums take them: lattice rows, positions and charges (any length unit).
#pragma once

#include <vector>

#include "lattice/lattice.h"

namespace kestrin::test {

struct ChargeLattice {
  Cell lattice;
  std::vector<Vec3> pos;
  std::vector<double> q;
};

// Two-ion primitive cells of edge-L cubic crystals, cation first.
inline ChargeLattice rock_salt(double L) {
  return {{{{0, L / 2, L / 2}, {L / 2, 0, L / 2}, {L / 2, L / 2, 0}}}, {{0, 0, 0}, {L / 2, L / 2, L / 2}}, {1, -1}};
}
inline ChargeLattice caesium_chloride(double L) {
  return {{{{L, 0, 0}, {0, L, 0}, {0, 0, L}}}, {{0, 0, 0}, {L / 2, L / 2, L / 2}}, {1, -1}};
}
inline ChargeLattice zinc_blende(double L) {
  return {{{{0, L / 2, L / 2}, {L / 2, 0, L / 2}, {L / 2, L / 2, 0}}}, {{0, 0, 0}, {L / 4, L / 4, L / 4}}, {1, -1}};
}

// Rock salt's conventional cube of edge L: four cations, then after each its
// anion half an edge along x.
inline ChargeLattice rock_salt_cube(double L) {
  ChargeLattice c{{{{L, 0, 0}, {0, L, 0}, {0, 0, L}}}, {}, {}};
  const double f[4][3] = {{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
  for (const auto& p : f) {
    c.pos.push_back({p[0] * L, p[1] * L, p[2] * L});
    c.q.push_back(1);
    c.pos.push_back({p[0] * L + L / 2, p[1] * L, p[2] * L});
    c.q.push_back(-1);
  }
  return c;
}

}  // namespace kestrin::test
