#include "import/assign.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "import/text.h"
#include "structure/elements.h"

namespace kestrin::import {

namespace {

bool all_digits(const std::string& s) {
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
  }
  return !s.empty();
}

void invert(const double m[3][3], double inv[3][3]) {
  const double d = cell_det(m);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      inv[j][i] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / d;
    }
  }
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
  if (!c.q.empty()) std::rotate(c.q.begin(), c.q.begin() + static_cast<long>(i), c.q.begin() + static_cast<long>(i) + 1);
}

Charges choose_charges(const Crystal& c, const Options& o) {
  Charges ch;
  if (o.charges.empty() && !o.oxidation) {
    if (c.q.empty()) {
      ch.source = "none written; kestrin takes its formal charges and neutralising guess";
      return ch;
    }
    ch.q = c.q;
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
  double inv[3][3];
  if (!c.cluster) invert(c.cell, inv);
  double best = INFINITY;
  for (std::size_t i = 0; i < c.ions.size(); ++i) {
    for (std::size_t j = i + 1; j < c.ions.size(); ++j) {
      double d[3];
      for (int k = 0; k < 3; ++k) d[k] = c.ions[j].xyz[k] - c.ions[i].xyz[k];
      if (!c.cluster) {
        // To fractional, to the nearest image, back to Cartesian.
        double f[3];
        for (int k = 0; k < 3; ++k) f[k] = d[0] * inv[0][k] + d[1] * inv[1][k] + d[2] * inv[2][k];
        for (double& x : f) x -= std::nearbyint(x);
        frac_to_cart(c.cell, f, d);
      }
      const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * bohr_to_angstrom;
      if (r < best) {
        best = r;
        a = i;
        b = j;
      }
    }
  }
  return best;
}

}  // namespace kestrin::import
