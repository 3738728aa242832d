// The images about a centre: the one model kestrin-export and kestrin-embed
// work on, whether kestrin's shell search found them (kestrin-embed) or a
// ligands.dat holds them (kestrin-export, report/ligands_file.h). The centre
// is a site too, the first: site k >= 1 is the image of rank k in kestrin's
// order, so that a site's index is its rank and no caller shifts one.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "lattice/lattice.h"
#include "structure/crystal.h"
#include "textio/number_text.h"

namespace kestrin {

struct Site {
  std::string el;                    // element symbol, no padding
  std::array<double, 3> bohr{};      // offset from the centre, Bohr
  std::array<double, 3> half{};      // half a unit in the last kept place of each, Bohr
  std::array<Decimal, 3> printed{};  // each as kept: as ligands.dat's most precise block prints it
  std::array<bool, 3> in_bohr{};     // whether that is a Bohr figure (else Angstrom)
  double q = 0.0;                    // charge, e; NaN when unknown (the centre's in a ligands.dat)
  double dist = 0.0;                 // Angstrom: ligands.dat's printed one (tie-break included; NaN when no
                                     // block holds it), or a search's geometric one
  Decimal dist_printed{};            // the same exactly, as printed or converted
  int ion = 0;                       // the cell ion it images, from 1 (the centre's: 1)
};

struct Cluster {
  std::vector<Site> sites;  // the centre first, then kestrin's order

  const std::string& centre() const { return sites.front().el; }
  std::size_t ligands() const { return sites.size() - 1; }
};

// The centre's site: its symbol at the origin, every figure exact.
Site centre_site(const std::string& el, double q);

// The position in Angstrom or Bohr with `decimals` decimals, converted
// exactly from the kept value with kestrin's factor.
Decimal position(const Site& s, int axis, bool bohr, int decimals);

// An image as the shell search gives it.
struct Image {
  Vec3 bohr;  // offset from the centre
  long ion;   // 0-based cell ion
};

// Positions kept to this many decimals of Angstrom, as the point-charge
// writers print them (they can add decimals to a kept value, never drop
// them).
inline constexpr int kept_decimals = 10;

// The cluster of the search's images of `crystal`'s ions (the centre its
// first), each with its ion's element and charge, positions kept to
// kept_decimals of Angstrom, distances geometric.
Cluster cluster_of(const Crystal& crystal, const std::vector<Image>& images);

}  // namespace kestrin
