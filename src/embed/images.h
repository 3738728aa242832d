// kestrin's shell search run in process for the embedding: every image of
// the cell's ions within a cutoff of the centre, in kestrin's order.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "embed/fit.h"

namespace kestrin::embed {

// The crystal as the embedding uses it: lattice vectors (rows) and ion
// positions in Bohr as read, the centre first; charges in e.
struct Cell {
  std::array<Point, 3> lattice{};
  std::vector<Point> bohr;
  std::vector<std::string> el;
  std::vector<double> q;
};

struct Image {
  Point bohr;  // offset from the centre
  long ion;    // 0-based cell ion
};

// Every image within `rcut` Bohr of the centre but the centre itself, in
// kestrin's order (distance with its tie-break, then enumeration order).
// Throws cli::Error when the search overflows kestrin's table or gives up.
std::vector<Image> search_images(const Cell& cell, double rcut);

// Angstrom per Bohr as kestrin converts (its positions were read with it).
double angstrom_per_bohr();

}  // namespace kestrin::embed
