// Units and physical constants, each defined once.
#pragma once

#include <cstdint>

namespace kestrin {

// kestrin's Bohr-Angstrom factor: exactly 529177 / 10^6, the Bohr radius in
// Angstrom to six decimals. Every Angstrom field kestrin prints is one
// multiplication by it, so the last digits of its reports depend on it, and
// every Angstrom value read in is divided by it. The double is the quotient
// of two exact doubles, hence the nearest double to 0.529177.
inline constexpr uint64_t bohr_to_angstrom_num = 529177;
inline constexpr uint64_t bohr_to_angstrom_den = 1000000;
inline constexpr double bohr_to_angstrom =
    static_cast<double>(bohr_to_angstrom_num) / static_cast<double>(bohr_to_angstrom_den);

// CODATA 2018 recommended values, for figures that are not kestrin's own
// output and need no agreement with its six-decimal factor.
inline constexpr double hartree_ev = 27.211386245988;         // Hartree energy, eV
inline constexpr double bohr_radius_angstrom = 0.529177210903;  // Bohr radius, Angstrom
// Coulomb's constant e / (4 pi epsilon_0) in V Angstrom per e: the potential
// of a unit charge at r Angstrom is this over r (14.3996454784).
inline constexpr double coulomb_volt_angstrom = hartree_ev * bohr_radius_angstrom;

}  // namespace kestrin
