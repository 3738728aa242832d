// The chemical elements by atomic number, for reading element symbols out of
// foreign files and for writing them back in their usual spelling.
#pragma once

#include <string_view>

namespace kestrin {

inline constexpr int max_atomic_number = 118;

// The atomic number of an exactly spelled symbol ("Ti", "O"), 0 when none.
int atomic_number(std::string_view symbol);

// The usual spelling of element z (1..max_atomic_number); "" otherwise.
std::string_view element_symbol(int z);

// The element that a foreign label or type symbol starts with ("TI4+",
// "o2-", "Co1", "Fe_a"): its one or two leading letters read without regard
// to case, the two-letter reading first. 0 when they name no element.
int leading_element(std::string_view text);

}  // namespace kestrin
