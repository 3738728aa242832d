#include "export/shells_report.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "cluster/shells.h"

namespace kestrin::exporter {

namespace {

// Columns of the shells report, each as wide as its heading so that the
// figures stand under it; the elements come last, as wide as they need.
constexpr std::string_view shells_heading =
    "# shell  distance (Angstrom)  count  ligands so far  their charge (e)  elements\n";
constexpr int number_width = 7, dist_width = 21, count_width = 7, so_far_width = 16, charge_width = 18;
// Six decimals of Angstrom, as the feff block prints distances; six of e.
constexpr int dist_decimals = 6, sum_decimals = 6;

}  // namespace

std::string shells_report(const Cluster& f, const std::vector<double>& q, const ChargeStyle& style) {
  std::string out(shells_heading);
  std::size_t so_far = 0, number = 0;
  double charge = 0.0;
  for (const std::vector<std::size_t>& shell : shells(f)) {
    // Elements in order of first appearance, with their counts.
    std::vector<std::pair<std::string, std::size_t>> elements;
    for (std::size_t k : shell) {
      charge += q[k];
      const std::string& el = f.sites[k].el;
      auto it = std::find_if(elements.begin(), elements.end(), [&](const auto& e) { return e.first == el; });
      if (it == elements.end()) {
        elements.emplace_back(el, 1);
      } else {
        ++it->second;
      }
    }
    so_far += shell.size();
    put_int(out, static_cast<long long>(++number), number_width);
    put_fixed(out, geometric_distance(f.sites[shell.front()]), dist_decimals, dist_width);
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

}  // namespace kestrin::exporter
