// Numbers appended to output text, without locale and without loss.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrin {

// A number exactly as a fixed-point field printed it: mag / 10^decimals,
// negative when neg (a printed -0.000 keeps its sign here).
struct Decimal {
  uint64_t mag = 0;
  bool neg = false;
  int decimals = 0;
};

// The decimal right-aligned in at least `width` characters; a zero prints
// without sign.
void put_decimal(std::string& out, const Decimal& d, int width = 0);
// d x num / den with `decimals` decimals, rounded half away from zero; exact
// integer arithmetic, for a change of unit without a second rounding.
// Needs decimals >= d.decimals.
Decimal rescale(const Decimal& d, uint64_t num, uint64_t den, int decimals);

// Fixed point with `decimals` digits after the point, right-aligned in at
// least `width` characters.
void put_fixed(std::string& out, double v, int decimals, int width = 0);
// The shortest text that reads back as the same double, right-aligned.
void put_shortest(std::string& out, double v, int width = 0);

// A whole number, right-aligned in at least `width` characters.
void put_int(std::string& out, long long v, int width = 0);

// How a charge is written: ligands.dat's charges carry three decimals, the
// structure file's are doubles written in full.
struct ChargeStyle {
  bool exact = false;
  // Three decimals are the nearest thousandth of q, which gives back a
  // charge read from ligands.dat exactly.
  void put(std::string& out, double q, int width = 0) const;
};

// One line of a companion program's report: "name: value unit" and a line
// feed, no unit part when `unit` is empty.
void put_figure(std::string& out, std::string_view name, std::string_view value, std::string_view unit);

}  // namespace kestrin
