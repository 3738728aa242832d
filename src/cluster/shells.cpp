/*
 * Sorts ligand indices by distance and cuts the run into shells wherever neighbours lie too far
 * apart. Both selections walk those shells outward and stop at the first that fails their test.
 * They flag members per site, then scan the flags by index, so results come back in site order.
 */
#include "cluster/shells.h"

#include <algorithm>
#include <cmath>

#include "structure/units.h"

namespace kestrin {

double geometric_distance(const Site& s) { return bohr_to_angstrom * std::hypot(s.bohr[0], s.bohr[1], s.bohr[2]); }

std::vector<std::vector<std::size_t>> shells(const Cluster& c) {
  std::vector<double> d(c.sites.size());
  for (std::size_t k = 1; k < d.size(); ++k) d[k] = geometric_distance(c.sites[k]);
  std::vector<std::size_t> by_dist;
  for (std::size_t k = 1; k < d.size(); ++k) by_dist.push_back(k);
  std::stable_sort(by_dist.begin(), by_dist.end(), [&](std::size_t a, std::size_t b) { return d[a] < d[b]; });
  std::vector<std::vector<std::size_t>> out;
  for (std::size_t i = 0; i < by_dist.size(); ++i) {
    const std::size_t k = by_dist[i];
    // The gap is measured from the previous ligand, not the shell's first, so 2.000000, 2.000008
    // and 2.000016 form one shell.
    if (i == 0 || d[k] - d[by_dist[i - 1]] > shell_tolerance_ang) out.emplace_back();
    out.back().push_back(k);
  }
  return out;
}

QmSplit split_qm(const Cluster& c, double r_ang) {
  std::vector<bool> in(c.sites.size(), false);
  // A shell joins the region when its nearest member lies within r_ang.
  const double limit = r_ang + shell_tolerance_ang;
  for (const std::vector<std::size_t>& shell : shells(c)) {
    if (geometric_distance(c.sites[shell.front()]) > limit) break;
    for (std::size_t k : shell) in[k] = true;
  }
  QmSplit s;
  for (std::size_t k = 1; k < in.size(); ++k) (in[k] ? s.qm : s.rest).push_back(k);
  return s;
}

std::vector<std::size_t> nearest_shells(const Cluster& c, std::size_t count) {
  std::vector<bool> in(c.sites.size(), false);
  std::size_t taken = 0;
  for (const std::vector<std::size_t>& shell : shells(c)) {
    // Stops instead of skipping: with shells of 6, 8 and 3 and a count of 10, only the first 6 are
    // taken.
    if (taken + shell.size() > count) break;
    taken += shell.size();
    for (std::size_t k : shell) in[k] = true;
  }
  std::vector<std::size_t> out;
  for (std::size_t k = 1; k < in.size(); ++k)
    if (in[k]) out.push_back(k);
  return out;
}

}  // namespace kestrin
