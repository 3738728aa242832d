#include "structure/elements.h"

#include <cctype>
#include <string>

namespace kestrin {

namespace {

const char* const symbols[max_atomic_number + 1] = {
    "",   "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",
    "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As",
    "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn",
    "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho",
    "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po",
    "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md",
    "No", "Lr", "Rf", "Db", "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og",
};

bool letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

}  // namespace

int atomic_number(std::string_view symbol) {
  for (int z = 1; z <= max_atomic_number; ++z) {
    if (symbol == symbols[z]) return z;
  }
  return 0;
}

std::string_view element_symbol(int z) {
  if (z < 1 || z > max_atomic_number) return {};
  return symbols[z];
}

int leading_element(std::string_view text) {
  if (text.empty() || !letter(text[0])) return 0;
  std::string s(1, static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))));
  if (text.size() > 1 && letter(text[1])) {
    s += static_cast<char>(std::tolower(static_cast<unsigned char>(text[1])));
    if (int z = atomic_number(s)) return z;
    s.pop_back();
  }
  return atomic_number(s);
}

}  // namespace kestrin
