#include "embed/array.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "cli/error.h"
#include "cluster/shells.h"
#include "structure/units.h"

namespace kestrin::embed {

namespace {

constexpr double kept_scale = 1e10;  // 10^kept_decimals (cluster/cluster.h)
// The search reaches this far beyond the sphere, so that a shell at its
// surface is found whole.
constexpr double search_margin_ang = 0.05;
// The default array's first search holds this many times the centres the
// cell's density promises, and each retry this much more radius.
constexpr double first_share = 1.3;
constexpr double retry_growth = 1.25;

// The kept value as a double, as a reader of the written file gets it: the
// digits (below 2^53) and the scale are exact, so their quotient is the
// decimal correctly rounded.
double kept_value(const Decimal& d) {
  const double v = static_cast<double>(d.mag) / kept_scale;
  static_assert(kept_decimals == 10);
  return d.neg ? -v : v;
}

// The shells of the ligands in order of distance: each one's nearest
// distance and the count of ligands up to and including it.
struct Shell {
  double r;
  long upto;
};
std::vector<Shell> shells_of(const Cluster& c) {
  std::vector<Shell> out;
  long upto = 0;
  for (const std::vector<std::size_t>& shell : shells(c)) {
    upto += static_cast<long>(shell.size());
    out.push_back({geometric_distance(c.sites[shell.front()]), upto});
  }
  return out;
}

// Whole shells within r: site indices (the centre, site 0, always).
std::vector<std::size_t> within(const Array& a, double r) {
  std::vector<std::size_t> out{0};
  for (std::size_t k : split_qm(a.cluster, r).qm) out.push_back(k);
  return out;
}

}  // namespace

Array build_array(const Crystal& crystal, double radius) {
  constexpr double apb = bohr_to_angstrom;
  std::vector<Image> im;
  double r3 = radius;
  if (radius > 0) {
    im = search_images(crystal, (radius + search_margin_ang) / apb, radius);
  } else {
    // Ions per cubic Angstrom, and the radius that holds the default's count.
    const double density =
        static_cast<double>(crystal.ions.size()) / (std::fabs(determinant(crystal.cell)) * apb * apb * apb);
    double rs = std::cbrt(3 * first_share * default_array_size / (4 * std::numbers::pi * density));
    for (;;) {
      im = search_images(crystal, (rs + search_margin_ang) / apb, rs);
      const std::vector<Shell> sh = shells_of(cluster_of(crystal, im));
      // Only the shells wholly inside the search count; the centre is one more.
      long best = -1;
      for (const Shell& s : sh) {
        if (s.r > rs) break;
        if (s.upto + 1 <= default_array_size) best = static_cast<long>(&s - sh.data());
      }
      const bool enough = !sh.empty() && (sh.back().upto + 1 > default_array_size) &&
                          (best + 1 < static_cast<long>(sh.size()) && sh[static_cast<std::size_t>(best + 1)].r <= rs);
      if (enough && best >= 0) {
        r3 = sh[static_cast<std::size_t>(best)].r;
        break;
      }
      rs *= retry_growth;
    }
  }
  Array a;
  const Cluster found = cluster_of(crystal, im);
  // Keep the whole shells within r3, in kestrin's order.
  a.cluster.sites.push_back(found.sites[0]);
  for (std::size_t k : split_qm(found, r3).qm) a.cluster.sites.push_back(found.sites[k]);
  for (const Site& e : a.cluster.sites) {
    // The fit and the check take the positions as written, so that the
    // written file meets the fit's tolerances; the zones keep the exact
    // distances.
    a.pos.push_back({kept_value(e.printed[0]), kept_value(e.printed[1]), kept_value(e.printed[2])});
    a.q.push_back(e.q);
    a.ion.push_back(e.ion - 1);
    a.dist.push_back(e.dist);
    a.radius = std::max(a.radius, e.dist);
  }
  return a;
}

Zones make_zones(const Array& a, double r_qm, double width, double r2) {
  if (r2 > 0 && r2 < r_qm + width)
    throw cli::usage_error("zone radii out of order: --zone2 must reach at least --qm plus --boundary");
  if (r_qm >= a.radius) {
    char buf[160];
    std::snprintf(buf, sizeof buf, ": --qm %g reaches its outermost whole shell, at %g Angstrom; give a larger --radius",
                  r_qm, a.radius);
    throw cli::Error({}, std::string("the quantum region is larger than the array") + buf);
  }
  Zones z;
  const std::size_t n = a.pos.size();
  z.of.assign(n, Zone::zone3);
  std::vector<bool> in1(n, false);
  for (std::size_t k : within(a, r_qm)) {
    z.of[k] = Zone::qm;
    in1[k] = true;
  }
  if (width > 0)
    for (std::size_t k : within(a, r_qm + width))
      if (!in1[k] && a.q[k] > 0) {
        z.of[k] = Zone::boundary;
        in1[k] = true;
      }
  if (r2 <= 0) {
    // The smallest whole-shell radius with min_zone2 centres beyond zone 1.
    long beyond = 0;
    for (const std::vector<std::size_t>& shell : shells(a.cluster)) {
      for (std::size_t k : shell) beyond += !in1[k];
      const double outer = a.dist[shell.back()];  // the shell's farthest
      if (beyond >= min_zone2 && outer >= r_qm + width) {
        r2 = outer;
        break;
      }
    }
    if (r2 <= 0) throw cli::Error({}, "the array holds fewer than " + std::to_string(min_zone2) + " ions beyond zone 1; give a larger --radius");
  }
  if (r2 >= a.radius) throw cli::Error({}, "zone 2 reaches the edge of the array: nothing is left to fit; give a larger --radius");
  z.zone2_radius = r2;
  std::vector<bool> in2(n, false);
  for (std::size_t k : within(a, r2)) in2[k] = true;
  for (std::size_t k = 0; k < n; ++k) {
    if (z.of[k] == Zone::qm) z.qm.push_back(k);
    else if (z.of[k] == Zone::boundary) z.boundary.push_back(k);
    else if (in2[k]) {
      z.of[k] = Zone::zone2;
      z.zone2.push_back(k);
    } else {
      z.zone3.push_back(k);
    }
  }
  return z;
}

}  // namespace kestrin::embed
