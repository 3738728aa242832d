// Coulomb's constant in the units of the embedding: the potential in volts of
// one elementary charge at one Angstrom (CODATA 2018: e / (4 pi eps0 1e-10 m)).
#pragma once

namespace kestrin {

inline constexpr double coulomb_volt_angstrom = 14.3996454784;

}  // namespace kestrin
