// The layout of ligands.dat's lines: each block's record descriptor, as the
// report writes it, and where each of its fields stands, worked out from that
// same descriptor at compile time. Readers of the file take their columns from
// here, so the writer and every reader share one definition.
#pragma once

#include <cstddef>
#include <string_view>

namespace kestrin::layout {

// A field of a fixed-width line: first column (from 0), width, and decimals
// (-1 for text and integers).
struct Field {
  std::size_t col = 0, width = 0;
  int decimals = -1;
  constexpr std::size_t end() const { return col + width; }
};

namespace detail {

constexpr bool digit(char c) { return c >= '0' && c <= '9'; }

constexpr std::size_t number(std::string_view d, std::size_t& i) {
  std::size_t n = 0;
  while (i < d.size() && digit(d[i])) n = n * 10 + static_cast<std::size_t>(d[i++] - '0');
  return n;
}

// Walks the edit descriptors of a one-level descriptor such as
// "(3f12.6,f9.3,2x,a2,f9.3,i5)", calling visit(field) for each data field in
// turn (x edits only move the column). Every data field must have a width.
template <class Visit>
constexpr std::size_t walk(std::string_view d, Visit&& visit) {
  std::size_t col = 0, i = 1;  // past the '('
  while (i < d.size() && d[i] != ')') {
    std::size_t repeat = digit(d[i]) ? number(d, i) : 1;
    const char kind = d[i++];
    const std::size_t width = number(d, i);
    int decimals = -1;
    if (i < d.size() && d[i] == '.') {
      ++i;
      decimals = static_cast<int>(number(d, i));
    }
    if (kind == 'x') {
      col += repeat;
    } else {
      for (; repeat > 0; --repeat) {
        visit(Field{col, width, decimals});
        col += width;
      }
    }
    if (i < d.size() && d[i] == ',') ++i;
  }
  return col;
}

}  // namespace detail

// Data field n (from 0) of descriptor d.
constexpr Field field(std::string_view d, int n) {
  Field out{};
  int k = 0;
  detail::walk(d, [&](Field f) {
    if (k++ == n) out = f;
  });
  return out;
}

// The width of a line written by d.
constexpr std::size_t width(std::string_view d) {
  return detail::walk(d, [](Field) {});
}

// The point-charge block: x y z and the distance in Angstrom, the charge,
// the symbol, the rank.
namespace charge {
inline constexpr std::string_view line = "(3f12.6,f9.3,2x,a2,f9.3,i5)";
inline constexpr Field x = field(line, 0), y = field(line, 1), z = field(line, 2), q = field(line, 3),
                       el = field(line, 4), dist = field(line, 5), rank = field(line, 6);
}  // namespace charge

// The $coordinates block: the centre at its own origin, then each ligand's
// symbol, x y z in Bohr and its distance key.
namespace coord {
inline constexpr std::string_view centre = "(a2,8x,3f20.10)";
inline constexpr std::string_view line = "(a2,8x,3f20.10,f9.2)";
inline constexpr Field el = field(line, 0), x = field(line, 1), y = field(line, 2), z = field(line, 3),
                       dist = field(line, 4);
}  // namespace coord

// The feff block: x y z in Angstrom, a 0, the symbol, the distance and the
// originating ion.
namespace feff {
inline constexpr std::string_view line = "(3f12.6,i4,a2,f12.6,i4)";
inline constexpr Field x = field(line, 0), y = field(line, 1), z = field(line, 2), zero = field(line, 3),
                       el = field(line, 4), dist = field(line, 5), ion = field(line, 6);
}  // namespace feff

// The header, to the report and to the console (without the symbol's
// second column there).
inline constexpr std::string_view header = "(f12.6,6x,a,19x,a,10x,3a)";
inline constexpr std::string_view console_header = "(f12.6,6x,a,19x,a,10x,2a)";
// A block's title or end: the text alone.
inline constexpr std::string_view text = "(a)";

}  // namespace kestrin::layout
