// The charge block of a structure file, as kestrin reads it and
// kestrin-import writes it: after the coordinate section, a title line with
// the keyword in columns 24-32, one header line, then one line per ion with
// its charge in columns 41-49 (1-based, inclusive).
#pragma once

#include <string_view>

namespace kestrin::charge_block {

inline constexpr std::string_view keyword = "Hirshfeld";
inline constexpr int title_first = 24;
inline constexpr int charge_first = 41;
inline constexpr int charge_last = 49;

}  // namespace kestrin::charge_block
