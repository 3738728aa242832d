#include "embed/problem.h"

namespace kestrin::embed {

FitProblem fit_problem(const Array& a, const Zones& z, const CrystalPotential& crystal) {
  FitProblem p{a.pos, a.q, {}, {}, z.zone3};
  for (const auto* zone : {&z.qm, &z.boundary, &z.zone2})
    for (std::size_t k : *zone) {
      p.sites.push_back(k);
      p.target.push_back(crystal.site[static_cast<std::size_t>(a.ion[k])]);
    }
  return p;
}

}  // namespace kestrin::embed
