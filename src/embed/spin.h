// The open d and f shells of the quantum region's metal ions, judged by
// their charges, for the note that names a high-spin multiplicity.
#pragma once

#include <string>
#include <vector>

namespace kestrin::embed {

struct Shell {
  char kind = 0;      // 'd' or 'f'; 0: no d or f shell this rule knows
  int electrons = 0;  // in that shell
};

// The d shell of a cation of the 3d, 4d or 5d metals (La, and Sc to Zn, Y to
// Cd, Hf to Hg) or the f shell of a lanthanide (Ce to Lu), of whole charge
// `charge`. Kind 0 for any other element, a charge below 1, or a count
// beyond the shell.
Shell valence_shell(const std::string& el, long charge);

// The unpaired electrons of the shell with every orbital singly filled
// before any is paired (high spin).
int high_spin_unpaired(Shell s);

// The note for quantum-region ions of elements `el` and charges `q` (one per
// ion, rounded to whole charges here) when they hold open shells whose high
// spin multiplicity differs from `mult` and suits the region's `electrons`;
// empty otherwise.
std::string high_spin_note(const std::vector<std::string>& el, const std::vector<double>& q, int mult,
                           long electrons);

}  // namespace kestrin::embed
