// The place of a byte in a text, as the tie-break's letter rank counts it.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrin {

// The 1-based place of the first `c` in `text`; 0 when it is not there.
int32_t find_char(std::string_view text, char c);

}  // namespace kestrin
