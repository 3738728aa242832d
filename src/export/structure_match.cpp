#include "export/structure_match.h"

#include <algorithm>
#include <cmath>

#include "cli/error.h"

namespace kestrin::exporter {

namespace {

// kestrin's offsets are sums of a few doubles (an ion's position, a
// translation, the centre's position), each step rounded; our residual
// rounds a few times more. This share of the sizes involved bounds both.
constexpr double rounding_share = 1e-14;

double max_abs(const Vec3& v) { return std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])}); }

// What does not match, or empty.
std::string mismatch(const Cluster& f, const Crystal& s, std::vector<double>& q) {
  const std::size_t n = s.ions.size();
  if (n == 0) return "the structure file holds no ions";
  if (s.ions[0].el != f.centre()) return "its first ion is " + s.ions[0].el + ", the report's centre is " + f.centre();

  const Cell& a = s.cell;
  if (determinant(a) == 0.0) return "its lattice vectors are coplanar";
  // Reciprocal vectors (no 2 pi) for the fractional coordinates of a translation.
  const Cell b = reciprocal(a);

  q.assign(f.sites.size(), 0.0);
  q[0] = s.ions[0].q;
  for (std::size_t k = 1; k < f.sites.size(); ++k) {
    const Site& e = f.sites[k];
    const std::string who = "ligand " + std::to_string(k);
    const std::size_t j = static_cast<std::size_t>(e.ion);
    if (j > n)
      return who + " comes from ion " + std::to_string(j) + ", but the structure file has only " +
             std::to_string(n) + " ions";
    const Ion& ion = s.ions[j - 1];
    if (ion.el != e.el) return who + " is " + e.el + " in the report, ion " + std::to_string(j) + " is " + ion.el;
    Vec3 d;
    for (int i = 0; i < 3; ++i) d[i] = e.bohr[i] - (ion.xyz[i] - s.ions[0].xyz[i]);
    // d is a translation, if anything: rounding its fractional coordinates
    // recovers it exactly, however skewed the cell.
    const Vec3 frac = cart_to_frac(b, d);
    const Vec3 t = frac_to_cart(a, {std::nearbyint(frac[0]), std::nearbyint(frac[1]), std::nearbyint(frac[2])});
    const double scale = max_abs(e.bohr) + 2 * (max_abs(ion.xyz) + max_abs(s.ions[0].xyz));
    for (int i = 0; i < 3; ++i) {
      const double resid = d[i] - t[i];
      if (std::fabs(resid) > e.half[i] + rounding_share * scale)
        return who + " is not an image of ion " + std::to_string(j) + " under a whole lattice translation";
    }
    q[k] = ion.q;
  }
  return {};
}

}  // namespace

void match_structure(const Cluster& f, const Crystal& s, std::vector<double>& q) {
  if (std::string e = mismatch(f, s, q); !e.empty()) throw cli::Error({}, e);
}

}  // namespace kestrin::exporter
