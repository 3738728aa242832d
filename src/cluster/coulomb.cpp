#include "cluster/coulomb.h"

#include <cmath>

#include "lattice/rounding.h"
#include "structure/units.h"

namespace kestrin {

Potential coulomb_at(std::span<const Vec3> pos, std::span<const double> q, const Vec3& at, std::size_t skip) {
  CompensatedSum v;
  double a = 0.0;
  for (std::size_t k = 0; k < pos.size(); ++k) {
    if (k == skip) continue;
    // A plain root: std::hypot's guard against overflow costs a third of the
    // fit's time, and no distance of an array comes near it.
    const double x = at[0] - pos[k][0], y = at[1] - pos[k][1], z = at[2] - pos[k][2];
    const double t = q[k] / std::sqrt(x * x + y * y + z * z);
    v.add(t);
    a += std::fabs(t);
  }
  return {coulomb_volt_angstrom * v.value(), coulomb_volt_angstrom * a};
}

std::vector<double> coulomb_at(std::span<const Vec3> pos, std::span<const double> q, std::span<const Vec3> points) {
  std::vector<double> v(points.size());
  for (std::size_t p = 0; p < points.size(); ++p) {
    double s = 0.0;
    for (std::size_t k = 0; k < pos.size(); ++k) {
      const double x = points[p][0] - pos[k][0], y = points[p][1] - pos[k][1], z = points[p][2] - pos[k][2];
      s += q[k] / std::sqrt(x * x + y * y + z * z);
    }
    v[p] = coulomb_volt_angstrom * s;
  }
  return v;
}

}  // namespace kestrin
