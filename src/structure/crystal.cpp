#include "structure/crystal.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "structure/structure.h"

namespace kestrin {

bool has_charges(const Crystal& c) {
  for (const Ion& ion : c.ions)
    if (std::isnan(ion.q)) return false;
  return !c.ions.empty();
}

Crystal crystal_of(const Structure& s) {
  Crystal c;
  c.cluster = s.cluster;
  c.cell = from_columns(s.cell);
  for (int i = 1; i <= s.nat; ++i) {
    std::string el(s.el[i], symbol_width);
    while (!el.empty() && el.back() == ' ') el.pop_back();
    Ion ion;
    ion.el = std::move(el);
    for (int k = 0; k < 3; ++k) ion.xyz[k] = s.xyz[i][k];
    ion.q = s.q[i];
    c.ions.push_back(ion);
  }
  return c;
}

bool fill_structure(const Crystal& c, Structure& s) {
  clear_structure(s);
  const std::size_t n = c.ions.size();
  if (n == 0 || n > static_cast<std::size_t>(max_ions)) return false;
  s.cluster = c.cluster;
  to_columns(c.cell, s.cell);
  for (std::size_t k = 0; k < n; ++k) {
    const Ion& ion = c.ions[k];
    const std::size_t slot = k + 1;  // kestrin's tables count from 1
    std::memcpy(s.el[slot], ion.el.data(), std::min<std::size_t>(ion.el.size(), symbol_width));
    for (int i = 0; i < 3; ++i) s.xyz[slot][i] = ion.xyz[i];
    s.q[slot] = ion.q;
  }
  s.nat = static_cast<int32_t>(n);
  return true;
}

}  // namespace kestrin
