// Ions closer than chemistry allows: the faults a CIF's dummy sites, a
// wrong setting or --occupancy=majority on a disordered site leave behind.
#pragma once

#include <string>
#include <vector>

#include "crystalio/assign.h"
#include "crystalio/crystal.h"

namespace kestrin::crystalio {

// Any two ions closer than this share of the sum of their covalent radii:
// real bonds come down to about 0.8 of it (C-N in cyanide).
inline constexpr double too_close_share = 0.7;

// One warning line for each pair of ions closer than too_close_share of the
// sum of their covalent radii, or, for two anions (both charges in `q`
// negative), closer than that sum: ions that repel each other do not come
// that near. Cation pairs are held to the first rule only, since metals'
// covalent radii are bond lengths to ligands, and cations sharing an edge sit
// closer than their sum in ordinary crystals (Ti-Ti 2.96 Angstrom in rutile
// against 3.20). `q` holds the charges kestrin takes, one per ion; covalent
// radii from gemmi's element table.
std::vector<std::string> close_contacts(const Crystal& c, const std::vector<double>& q);

// The pairs close_contacts warns of, in its order, and why.
struct Contact {
  IonPair pair;
  double sum = 0.0;        // of the two covalent radii, Angstrom
  bool too_close = false;  // within too_close_share of the sum, whatever the charges
};
std::vector<Contact> contacts(const Crystal& c, const std::vector<double>& q);

// close_contacts' line for each of `k`.
std::vector<std::string> contact_warnings(const Crystal& c, const std::vector<Contact>& k);

}  // namespace kestrin::crystalio
