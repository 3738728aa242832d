// The kestrin structure file that kestrin-import writes: comment lines,
// $cell, $coor, $end, and the charge block when there are charges.
#pragma once

#include <string>
#include <vector>

#include "crystalio/crystal.h"

namespace kestrin::crystalio {

// Significant digits that bring every double back unchanged.
inline constexpr int round_trip_digits = 17;

struct Header {
  std::string source;   // the input file's name
  std::string centre;   // e.g. "ion 3 of the source, Co (site Co1)"
  std::string charges;  // where the charges come from
};

// The whole file. Every line fits kestrin's 80 columns; the charges, when
// given, are already rounded to five decimals and in ion order.
std::string format_kestrin(const Crystal& c, const Header& h, const std::vector<double>& q);

// "Ti2 O4": elements in order of first appearance with their counts.
std::string formula(const Crystal& c);

}  // namespace kestrin::crystalio
