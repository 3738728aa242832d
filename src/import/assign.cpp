#include "import/assign.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "import/text.h"
#include "lattice/images.h"
#include "structure/elements.h"

namespace kestrin::import {

namespace {

bool all_digits(const std::string& s) {
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
  }
  return !s.empty();
}

}  // namespace

std::size_t find_centre(const Crystal& c, const std::string& which) {
  if (all_digits(which)) {
    int n;
    if (!read_count(which, n) || n < 1 || static_cast<std::size_t>(n) > c.ions.size()) {
      throw InputError("--centre " + which + ": the file has " + std::to_string(c.ions.size()) + " ions");
    }
    return static_cast<std::size_t>(n - 1);
  }
  for (std::size_t i = 0; i < c.ions.size(); ++i) {
    if (c.ions[i].label == which) return i;
  }
  for (std::size_t i = 0; i < c.ions.size(); ++i) {
    if (c.ions[i].el == which) return i;
  }
  throw InputError("--centre " + which + ": no such ion index, site label or element");
}

void move_to_front(Crystal& c, std::size_t i) {
  std::rotate(c.ions.begin(), c.ions.begin() + static_cast<long>(i), c.ions.begin() + static_cast<long>(i) + 1);
}

Charges choose_charges(const Crystal& c, const Options& o) {
  Charges ch;
  if (o.charges.empty() && !o.oxidation) {
    if (!has_charges(c)) {
      ch.source = "none written; kestrin takes its formal charges and neutralising guess";
      return ch;
    }
    for (const Ion& ion : c.ions) ch.q.push_back(ion.q);
    ch.source = "the source file's charge block";
  } else {
    std::set<std::string> missing;
    for (const Ion& ion : c.ions) {
      if (auto it = o.charges.find(ion.el); it != o.charges.end()) {
        ch.q.push_back(it->second);
      } else if (o.oxidation && !std::isnan(ion.ox)) {
        ch.q.push_back(ion.ox);
      } else {
        missing.insert(ion.el);
        ch.q.push_back(0.0);
      }
    }
    if (!missing.empty()) {
      std::string names;
      for (const std::string& m : missing) names += " " + m;
      throw InputError(std::string(o.oxidation ? "no oxidation number or --charge for" : "no --charge for") + names +
                       " (kestrin takes charges for all ions or none)");
    }
    ch.source = o.oxidation ? (o.charges.empty() ? "oxidation numbers" : "oxidation numbers and --charge")
                            : "--charge";
  }
  for (double& q : ch.q) {
    if (!(std::fabs(q) < max_abs_charge)) {
      throw InputError("charge " + std::to_string(q) + " does not fit kestrin's charge columns (|q| < 100)");
    }
    const long units = std::lround(q * charge_scale);
    q = static_cast<double>(units) / charge_scale;
    ch.net += units;
  }
  return ch;
}

double closest_pair(const Crystal& c, std::size_t& a, std::size_t& b) {
  // A cluster has no images: its Images stay unused.
  const Images images(c.cell);
  double best = INFINITY, best_bohr = INFINITY;
  for (std::size_t i = 0; i < c.ions.size(); ++i) {
    for (std::size_t j = i + 1; j < c.ions.size(); ++j) {
      const Vec3 d = sub(c.ions[j].xyz, c.ions[i].xyz);
      double len = norm(d);
      if (!c.cluster) {
        len = norm(images.rounded(d));
        // Rounding finds every image nearer than its radius; beyond that only
        // a search finds a nearer one, and only one nearer than the best pair
        // so far matters.
        const double round_r = images.rounding_radius();
        if (!(len < round_r) && best_bohr > round_r) len = std::min(len, images.nearest_within(d, best_bohr));
      }
      const double r = len * bohr_to_angstrom;
      if (r < best) {
        best = r;
        best_bohr = len;
        a = i;
        b = j;
      }
    }
  }
  return best;
}

}  // namespace kestrin::import
