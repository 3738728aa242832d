// What kestrin-embed knows of the quantum region's basis sets: which
// elements the def2 family covers in NWChem's library, which of them carry
// a pseudopotential (def2-ECP) and how many core electrons it replaces, and
// which sets are spherical. A set outside the def2 family is written as the
// user named it, unchecked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrin::embed {

// The basis named in a method text ("PBE0 def2-SVP", "PBE1PBE/Def2SVP",
// "pbe0/def2-svp"): its last word after a blank or slash, lower-cased.
std::string basis_of(std::string_view method);

// def2-SVP, def2-TZVP, ... (with or without the hyphen).
bool is_def2(std::string_view basis);

// Pople's sets (6-31G*, 3-21G) and STO-nG are Cartesian by design; every
// other set is spherical.
bool is_spherical(std::string_view basis);

// The core electrons def2-ECP replaces for atomic number z: 28 for Rb-Xe,
// 46 for Cs-La, 60 for Hf-Rn; 0 below Rb and for the lanthanides, which
// NWChem's def2 sets lack.
int def2_ecp_core(int z);

// True when NWChem's library holds the def2 sets for z: H to La, Hf to Rn.
bool nwchem_def2_has(int z);

// NWChem library sets holding atomic number z, among the all-electron ones
// that reach past the def2 family (x2c, SARC, ANO-RCC), for a refusal's
// advice.
std::vector<std::string> nwchem_sets_with(int z);

// The charge of the nucleus the method's basis leaves for atomic number z:
// z less def2-ECP's core under a def2 set, else z.
int nuclear_charge(int z, std::string_view basis);

}  // namespace kestrin::embed
