// The chemical elements by symbol.
#pragma once

#include <string_view>

namespace kestrin {

// Atomic number of an element symbol written as the periodic table writes it
// ("O", "Na", case as given); 0 when the text is not an element's symbol.
int atomic_number(std::string_view symbol);

}  // namespace kestrin
