// The crystal as every program holds it: one cell and its ions, each with
// element, label, Cartesian position and charge. Readers fill it, writers
// and the Ewald sum read it. kestrin's own run keeps its fixed-capacity
// tables (`Structure`, structure.h) for the exact search and views them as
// this model through crystal_of.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "lattice/lattice.h"

namespace kestrin {

struct Structure;

struct Ion {
  std::string el;     // element symbol, without padding
  std::string label;  // site label (CIF); empty where the source has none
  Vec3 xyz{};         // Cartesian position, Bohr (fractional coordinates never stay in an Ion)
  double q = NAN;     // charge, e; NaN when none is known
  double ox = NAN;    // oxidation number the source states; NaN when none
  std::string isotope = {};  // "D" or "T" for hydrogen read as such (el is "H"); else empty
};

struct Crystal {
  bool cluster = false;  // no cell: kestrin's cube of cluster_edge Bohr stands in
  Cell cell{};           // lattice vectors as rows (lattice/lattice.h), Bohr
  std::vector<Ion> ions;
};

// Whether every ion carries a charge (and there is at least one ion).
bool has_charges(const Crystal& c);

// kestrin's run state as the model: ions 1..nat in order, symbols without
// their trailing blank, the cell and the charges as kestrin holds them.
Crystal crystal_of(const Structure& s);

// The model as kestrin's run state, for a search in process: the cell in
// kestrin's columns, ions in slots 1..n with their symbols cut or padded to
// symbol_width and their charges. False (s left cleared) when the crystal
// has no ion or more than max_ions.
bool fill_structure(const Crystal& c, Structure& s);

}  // namespace kestrin
