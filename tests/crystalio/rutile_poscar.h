// Rutile TiO2 as a POSCAR, the one text the reader's, the program's and the
// refusals' tests start from. Burdett et al., J. Am. Chem. Soc. 109, 3639
// (1987): a = 4.5937, c = 2.9587 Angstrom; Ti at 0 0 0 and 1/2 1/2 1/2, O at
// (u, u, 0), (1-u, 1-u, 0), (1/2+u, 1/2-u, 1/2), (1/2-u, 1/2+u, 1/2) with
// u = 0.30478; Ti-O 1.9486 (x4) and 1.9800 (x2).
#pragma once

#include <string>

namespace kestrin::fixtures {

inline constexpr double rutile_a = 4.5937, rutile_c = 2.9587, rutile_u = 0.30478;

inline std::string rutile_lattice_lines() { return "  4.5937 0 0\n  0 4.5937 0\n  0 0 2.9587\n"; }

// Two Ti, then four O, as fractions of the cell.
inline std::string rutile_direct_lines() {
  return "0 0 0\n0.5 0.5 0.5\n0.30478 0.30478 0\n0.69522 0.69522 0\n0.80478 0.19522 0.5\n0.19522 0.80478 0.5\n";
}

// VASP 5: scale 1, the species line, Direct positions.
inline std::string rutile_poscar() {
  return "rutile TiO2\n1.0\n" + rutile_lattice_lines() + "Ti O\n2 4\nDirect\n" + rutile_direct_lines();
}

// VASP 4: no species line; the reader needs them from its caller.
inline std::string rutile_poscar_vasp4() {
  return "rutile TiO2, VASP 4: no species line\n1.0\n" + rutile_lattice_lines() + "2 4\nDirect\n" +
         rutile_direct_lines();
}

}  // namespace kestrin::fixtures
