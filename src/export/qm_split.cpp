#include "export/qm_split.h"

#include <algorithm>
#include <cmath>

namespace kestrin {

double geometric_distance(const LigandEntry& e) {
  return bohr_to_angstrom * std::hypot(e.bohr[0], e.bohr[1], e.bohr[2]);
}

QmSplit split_qm(const LigandsFile& f, double r_ang) {
  const std::size_t n = f.ligs.size();
  std::vector<double> d(n);
  std::vector<std::size_t> by_dist(n);
  for (std::size_t k = 0; k < n; ++k) {
    d[k] = geometric_distance(f.ligs[k]);
    by_dist[k] = k;
  }
  std::stable_sort(by_dist.begin(), by_dist.end(), [&](std::size_t a, std::size_t b) { return d[a] < d[b]; });
  std::vector<bool> in(n, false);
  // A shell joins the region when its nearest member lies within r_ang.
  const double limit = r_ang + shell_tolerance_ang;
  bool shell_in = false;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = by_dist[i];
    const bool new_shell = i == 0 || d[k] - d[by_dist[i - 1]] > shell_tolerance_ang;
    if (new_shell) shell_in = d[k] <= limit;
    in[k] = shell_in;
  }
  QmSplit s;
  for (std::size_t k = 0; k < n; ++k) (in[k] ? s.qm : s.rest).push_back(k);
  return s;
}

}  // namespace kestrin
