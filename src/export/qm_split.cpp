#include "export/qm_split.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace kestrin {

namespace {

// Columns of the shells report, each as wide as its heading so that the
// figures stand under it; the elements come last, as wide as they need.
constexpr std::string_view shells_heading =
    "# shell  distance (Angstrom)  count  ligands so far  their charge (e)  elements\n";
constexpr int number_width = 7, dist_width = 21, count_width = 7, so_far_width = 16, charge_width = 18;
// Six decimals of Angstrom, as the feff block prints distances; six of e.
constexpr int dist_decimals = 6, sum_decimals = 6;

std::vector<double> distances(const LigandsFile& f) {
  std::vector<double> d(f.ligs.size());
  for (std::size_t k = 0; k < d.size(); ++k) d[k] = geometric_distance(f.ligs[k]);
  return d;
}

}  // namespace

double geometric_distance(const LigandEntry& e) {
  return bohr_to_angstrom * std::hypot(e.bohr[0], e.bohr[1], e.bohr[2]);
}

std::vector<std::vector<std::size_t>> shells(const LigandsFile& f) {
  const std::vector<double> d = distances(f);
  std::vector<std::size_t> by_dist(d.size());
  for (std::size_t k = 0; k < d.size(); ++k) by_dist[k] = k;
  std::stable_sort(by_dist.begin(), by_dist.end(), [&](std::size_t a, std::size_t b) { return d[a] < d[b]; });
  std::vector<std::vector<std::size_t>> out;
  for (std::size_t i = 0; i < by_dist.size(); ++i) {
    const std::size_t k = by_dist[i];
    if (i == 0 || d[k] - d[by_dist[i - 1]] > shell_tolerance_ang) out.emplace_back();
    out.back().push_back(k);
  }
  return out;
}

QmSplit split_qm(const LigandsFile& f, double r_ang) {
  std::vector<bool> in(f.ligs.size(), false);
  // A shell joins the region when its nearest member lies within r_ang.
  const double limit = r_ang + shell_tolerance_ang;
  for (const std::vector<std::size_t>& shell : shells(f)) {
    if (geometric_distance(f.ligs[shell.front()]) > limit) break;
    for (std::size_t k : shell) in[k] = true;
  }
  QmSplit s;
  for (std::size_t k = 0; k < in.size(); ++k) (in[k] ? s.qm : s.rest).push_back(k);
  return s;
}

std::vector<std::size_t> nearest_shells(const LigandsFile& f, std::size_t count) {
  std::vector<bool> in(f.ligs.size(), false);
  std::size_t taken = 0;
  for (const std::vector<std::size_t>& shell : shells(f)) {
    if (taken + shell.size() > count) break;
    taken += shell.size();
    for (std::size_t k : shell) in[k] = true;
  }
  std::vector<std::size_t> out;
  for (std::size_t k = 0; k < in.size(); ++k)
    if (in[k]) out.push_back(k);
  return out;
}

std::string shells_report(const LigandsFile& f, const std::vector<double>& q, const ChargeStyle& style) {
  std::string out(shells_heading);
  std::size_t so_far = 0, number = 0;
  double charge = 0.0;
  for (const std::vector<std::size_t>& shell : shells(f)) {
    // Elements in order of first appearance, with their counts.
    std::vector<std::pair<std::string, std::size_t>> elements;
    for (std::size_t k : shell) {
      charge += q[k];
      const std::string& el = f.ligs[k].el;
      auto it = std::find_if(elements.begin(), elements.end(), [&](const auto& e) { return e.first == el; });
      if (it == elements.end()) {
        elements.emplace_back(el, 1);
      } else {
        ++it->second;
      }
    }
    so_far += shell.size();
    put_int(out, static_cast<long long>(++number), number_width);
    put_fixed(out, geometric_distance(f.ligs[shell.front()]), dist_decimals, dist_width);
    put_int(out, static_cast<long long>(shell.size()), count_width);
    put_int(out, static_cast<long long>(so_far), so_far_width);
    // Structure charges are doubles whose sums carry rounding in the last
    // digits; six decimals say all that matters to a choice of radius.
    if (style.exact)
      put_fixed(out, charge, sum_decimals, charge_width);
    else
      style.put(out, charge, charge_width);
    out += ' ';
    for (const auto& [el, n] : elements) out += ' ' + el + ' ' + std::to_string(n);
    out += '\n';
  }
  return out;
}

}  // namespace kestrin
