// Whole shells: ligands whose distances from the centre agree within a
// tolerance are one shell, and a radius never cuts one. kestrin-export's
// quantum region and kestrin-embed's array and zones are cut by these.
#pragma once

#include <cstddef>
#include <vector>

#include "cluster/cluster.h"

namespace kestrin {

// Ligands whose geometric distances agree within this are one shell and fall
// on the same side of the boundary. The positions carry 1e-10 Bohr, far
// below it; kestrin's tie-break (up to 1.4e-4 Angstrom) is not in them.
inline constexpr double shell_tolerance_ang = 1e-5;

// Every index below is a site's (its rank); the centre, site 0, is in no
// list: it is inside every radius.
struct QmSplit {
  std::vector<std::size_t> qm;    // ligands in the quantum region, kestrin's order
  std::vector<std::size_t> rest;  // the others, kestrin's order
};

// Every ligand with geometric distance (from its position) at most r_ang
// Angstrom, and every ligand of a shell that one of them belongs to: a
// shell is a run of distances each within shell_tolerance_ang of the next.
// A shell within that tolerance beyond r_ang counts as at r_ang, so that a
// radius copied from a printed distance takes the shell it was copied from.
QmSplit split_qm(const Cluster& c, double r_ang);

// Geometric distance of a ligand from the centre, Angstrom.
double geometric_distance(const Site& s);

// The ligands in shells, nearest shell first, each shell's ligands by
// distance (kestrin's order among equals): a shell is a run of geometric
// distances each within shell_tolerance_ang of the next.
std::vector<std::vector<std::size_t>> shells(const Cluster& c);

// The whole shells nearest the centre that hold at most `count` ligands
// together, in kestrin's order.
std::vector<std::size_t> nearest_shells(const Cluster& c, std::size_t count);

}  // namespace kestrin
