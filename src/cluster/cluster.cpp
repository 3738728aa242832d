/*
 * Builds the list of sites about a centre from a search's images, holding each coordinate both as
 * an unrounded Bohr double and as a rounded Angstrom decimal. Later unit changes start from the
 * decimal.
 */
#include "cluster/cluster.h"

#include <cmath>

#include "structure/units.h"

namespace kestrin {

namespace {

constexpr double kept_scale = 1e10;  // 10^kept_decimals
static_assert(kept_decimals == 10);

// Rounds to a whole count of the last place: -0.5 becomes digits 5000000000, negative, 10
// decimals. A tiny negative rounds to zero and loses its sign, as t < 0 is then false.
Decimal kept(double ang) {
  const double t = std::nearbyint(ang * kept_scale);
  return {static_cast<uint64_t>(std::fabs(t)), t < 0, kept_decimals};
}

}  // namespace

Site centre_site(const std::string& el, double q) {
  Site s;
  s.el = el;
  s.q = q;
  for (int c = 0; c < 3; ++c) s.printed[c] = {0, false, kept_decimals};
  s.dist_printed = {0, false, kept_decimals};
  s.ion = 1;
  return s;
}

Decimal position(const Site& s, int axis, bool bohr, int decimals) {
  const Decimal& d = s.printed[axis];
  // A figure already in the wanted unit is only rescaled by 1/1, which avoids a round trip through
  // the factor.
  if (s.in_bohr[axis] == bohr) return rescale(d, 1, 1, decimals);
  if (bohr) return rescale(d, bohr_to_angstrom_den, bohr_to_angstrom_num, decimals);
  return rescale(d, bohr_to_angstrom_num, bohr_to_angstrom_den, decimals);
}

Cluster cluster_of(const Crystal& crystal, const std::vector<Image>& images) {
  Cluster c;
  c.sites.reserve(images.size() + 1);
  c.sites.push_back(centre_site(crystal.ions[0].el, crystal.ions[0].q));
  constexpr double apb = bohr_to_angstrom;
  for (const Image& m : images) {
    const Ion& ion = crystal.ions[static_cast<std::size_t>(m.ion)];
    Site s;
    s.el = ion.el;
    for (int k = 0; k < 3; ++k) {
      s.bohr[k] = m.bohr[static_cast<std::size_t>(k)];
      s.printed[k] = kept(s.bohr[k] * apb);
      s.in_bohr[k] = false;
      s.half[k] = 0.5 / kept_scale / apb;
    }
    s.q = ion.q;
    // Taken from the unrounded offsets, so it can differ in the last place from a length worked
    // out from the printed coordinates.
    s.dist = apb * std::hypot(s.bohr[0], s.bohr[1], s.bohr[2]);
    s.dist_printed = kept(s.dist);
    s.ion = static_cast<int>(m.ion) + 1;
    c.sites.push_back(s);
  }
  return c;
}

}  // namespace kestrin
