// Numbers appended to output text, without locale and without loss.
#pragma once

#include <string>

namespace kestrin {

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
  void put(std::string& out, double q, int width = 0) const;
};

}  // namespace kestrin
