/*
 * Takes the sites of an asymmetric unit to the ions of the full cell. settle_occupancy groups
 * sites by position and reduces each group to one full site or refuses it; expand_sites then
 * applies the operators, wraps the images and merges those that coincide. Both judge coincidence
 * through ImageWithin with the same kind of tolerance in Angstrom, against a cell in Bohr.
 * expand_sites does not look at occupancies, so they have to be settled first.
 */
#include "crystalio/expand.h"

#include <cmath>
#include <array>
#include <cstdio>

namespace kestrin::crystalio {

namespace {

std::string occupancy_text(const Site& s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", s.occ);
  return s.label + " " + buf;
}

bool full(double occ) { return std::fabs(occ - 1.0) <= full_occupancy_room; }

// Room on the search radius of ImageWithin: its Bohr radius and the
// Angstrom distance each round once or twice; far less than this.
constexpr double radius_room = 1e-9;

}  // namespace

double wrap_unit(double x) {
  // -0.25 gives 0.75. For -1e-17 the floor is -1 and the sum rounds to exactly 1.0, which the next
  // line turns into 0.
  double w = x - std::floor(x);
  return w >= 1.0 ? 0.0 : w;
}

// The search radius is a little wide, so that the comparison in Angstrom
// alone decides.
ImageWithin::ImageWithin(const Cell& cell, double tol)
    : images_(cell), tol_(tol), r_(tol / bohr_to_angstrom * (1 + radius_room)) {}

bool ImageWithin::operator()(const double a[3], const double b[3]) const {
  // Rounded in the cell's own basis first: where that finds the nearest
  // image, as in any cell not strongly skewed, the distance keeps every bit.
  return images_.nearest_within_frac({a[0] - b[0], a[1] - b[1], a[2] - b[2]}, r_) * bohr_to_angstrom < tol_;
}

std::vector<Site> settle_occupancy(const std::vector<Site>& sites, const Cell& cell, double tol,
                                   OccupancyRule rule, std::vector<std::string>& notes) {
  // Only the positions as listed are compared here. Two sites that meet through a symmetry
  // operator are found later, by expand_sites.
  const ImageWithin within(cell, tol);
  const std::size_t n = sites.size();
  std::vector<int> group(n, -1);
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < n; ++i) {
    if (group[i] >= 0) continue;
    group[i] = static_cast<int>(groups.size());
    groups.push_back({i});
    for (std::size_t j = i + 1; j < n; ++j) {
      // Each candidate is measured against the group's first site, not against its other members,
      // so a group does not grow along a chain of near neighbours.
      if (group[j] < 0 && within(sites[i].frac, sites[j].frac)) {
        group[j] = group[i];
        groups.back().push_back(j);
      }
    }
  }

  std::string faults;
  std::vector<bool> keep(n, false);
  for (const std::vector<std::size_t>& g : groups) {
    double total = 0;
    bool positive = true;
    std::string names;
    for (std::size_t k : g) {
      total += sites[k].occ;
      positive = positive && sites[k].occ > 0;
      names += (names.empty() ? "" : ", ") + occupancy_text(sites[k]);
    }
    // This holds under both rules: 0.6 with 0.4 passes, 0.6 with 0.5 is refused, and so is any
    // occupancy of 0 or less.
    if (!positive || total > 1.0 + full_occupancy_room) {
      throw InputError("sites on one position with occupancies adding up to more than 1, or not positive: " + names);
    }
    // Two sites at 0.5 each also add up to 1, but the position is still mixed, hence the test on
    // the group's size.
    if (g.size() == 1 && full(total)) {
      keep[g[0]] = true;
      continue;
    }
    if (rule == OccupancyRule::strict) {
      // Collected and not thrown at once, so that one message names the partial positions of the
      // whole structure.
      faults += (faults.empty() ? "" : "; ") + names;
      continue;
    }
    std::size_t best = g[0];
    for (std::size_t k : g) {
      // The strict comparison keeps the earlier site on a tie.
      if (sites[k].occ > sites[best].occ) best = k;
    }
    keep[best] = true;
    std::string dropped;
    for (std::size_t k : g) {
      if (k != best) dropped += ", " + occupancy_text(sites[k]);
    }
    // Fe1 at 0.6 with Mn1 at 0.3 gives "dropped Mn1 0.3, vacancy". A lone full site never gets
    // here, so there is at least one entry and its leading comma can be cut off below.
    if (!full(total)) dropped += ", vacancy";
    notes.push_back("occupancy: site " + occupancy_text(sites[best]) + " kept as full; dropped" +
                    dropped.substr(1));
  }
  if (!faults.empty()) {
    throw InputError("partial occupancy (site occupancy): " + faults +
                     "; a fractional cell cannot be written as ions (--occupancy=majority keeps the major species)");
  }
  std::vector<Site> out;
  for (std::size_t i = 0; i < n; ++i) {
    if (keep[i]) {
      out.push_back(sites[i]);
      out.back().occ = 1.0;
    }
  }
  return out;
}

// `kept` and `owner` run in parallel and cover only the ions added by this call, so ions already
// in `c` are neither compared nor counted towards the limit.
void expand_sites(Crystal& c, const std::vector<Site>& sites, const std::vector<SymOp>& ops, double tol) {
  const ImageWithin within(c.cell, tol);
  std::vector<std::array<double, 3>> kept;  // fractional positions of c.ions added here
  std::vector<std::size_t> owner;           // site of each kept image
  for (std::size_t s = 0; s < sites.size(); ++s) {
    const Site& site = sites[s];
    for (const SymOp& op : ops) {
      std::array<double, 3> f;
      for (int i = 0; i < 3; ++i) {
        double v = op.tran[i];
        for (int j = 0; j < 3; ++j) v += op.rot[i][j] * site.frac[j];
        f[i] = wrap_unit(v);
      }
      bool dup = false;
      for (std::size_t k = 0; k < kept.size() && !dup; ++k) {
        if (!within(f.data(), kept[k].data())) continue;
        // A match with the site's own image means the site lies on a symmetry element: at 0, 0, 0
        // the operator -x,-y,-z gives the same point, which is merged. A match with another site's
        // image is a fault of the input.
        if (owner[k] != s) {
          throw InputError("sites " + sites[owner[k]].label + " and " + site.label +
                           " lie on one position (closer than the merge tolerance)");
        }
        dup = true;
      }
      if (dup) {
        ++c.merged;
        continue;
      }
      // Tested only for an image that is about to be added, so a cell with exactly the limit
      // passes, however many duplicates were merged.
      if (kept.size() >= static_cast<std::size_t>(max_expanded_ions)) {
        throw InputError("more than " + std::to_string(max_expanded_ions) + " ions in the cell");
      }
      kept.push_back(f);
      owner.push_back(s);
      Ion ion;
      ion.el = site.el;
      ion.label = site.label;
      ion.ox = site.ox;
      ion.isotope = site.isotope;
      ion.xyz = frac_to_cart(c.cell, f);
      c.ions.push_back(ion);
    }
  }
}

}  // namespace kestrin::crystalio
