#include "structure/crystal.h"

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

}  // namespace kestrin
