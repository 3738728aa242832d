// Physical constants, CODATA 2018, for figures in everyday units. kestrin's
// own Bohr-Angstrom factor (0.529177, structure.h) stays what its files are
// printed with; these serve only the physics of a check.
#pragma once

namespace kestrin {

// The Hartree energy in eV, and the Bohr radius in Angstrom.
inline constexpr double hartree_ev = 27.211386245988;
inline constexpr double bohr_radius_angstrom = 0.529177210903;
// Coulomb's constant e / (4 pi epsilon_0) in V Angstrom per e: the potential
// of a unit charge at r Angstrom is this over r (14.3996454784).
inline constexpr double coulomb_volt_angstrom = hartree_ev * bohr_radius_angstrom;

}  // namespace kestrin
