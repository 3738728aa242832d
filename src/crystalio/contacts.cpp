/*
 * Finds pairs of ions that sit too close and words a warning for each. contacts does the geometry
 * and contact_warnings the text, so a caller can use the pairs without the lines; close_contacts
 * chains the two.
 */
#include "crystalio/contacts.h"

#include <gemmi/elem.hpp>

#include <algorithm>
#include <cstdio>


namespace kestrin::crystalio {

namespace {

double covalent_radius(const std::string& el) { return gemmi::Element(el).covalent_r(); }

// Numbers ions from 1, as in "3 (Ti, site Ti1)"; an isotope's name replaces the element's.
std::string ion_name(const Crystal& c, std::size_t i) {
  const Ion& ion = c.ions[i];
  std::string s = std::to_string(i + 1) + " (" + (ion.isotope.empty() ? ion.el : ion.isotope);
  if (!ion.label.empty()) s += ", site " + ion.label;
  return s + ")";
}

}  // namespace

// `q` is indexed by ion without a check, so it needs an entry for each ion of `c`.
std::vector<Contact> contacts(const Crystal& c, const std::vector<double>& q) {
  double largest = 0;
  for (const Ion& ion : c.ions) largest = std::max(largest, covalent_radius(ion.el));
  std::vector<Contact> out;
  // No pair's radii add up to more than twice the largest radius, so this cutoff misses none.
  for (const IonPair& p : pairs_within(c, 2 * largest)) {
    const double sum = covalent_radius(c.ions[p.i].el) + covalent_radius(c.ions[p.j].el);
    const bool anions = q[p.i] < 0 && q[p.j] < 0;
    // For two ions of radius 1.60 the sum is 3.20 and the first limit 2.24: at 2.96 the pair is
    // listed only if both charges are negative.
    if (p.r < too_close_share * sum || (anions && p.r < sum)) out.push_back({p, sum, p.r < too_close_share * sum});
  }
  return out;
}

std::vector<std::string> close_contacts(const Crystal& c, const std::vector<double>& q) {
  return contact_warnings(c, contacts(c, q));
}

std::vector<std::string> contact_warnings(const Crystal& c, const std::vector<Contact>& ks) {
  std::vector<std::string> out;
  for (const Contact& k : ks) {
    const IonPair& p = k.pair;
    char why[160];
    if (k.too_close)
      std::snprintf(why, sizeof why, "less than %g of the sum of their covalent radii, %.4f", too_close_share, k.sum);
    else
      std::snprintf(why, sizeof why, "both negative, within the sum of their covalent radii, %.4f", k.sum);
    char r[32];
    std::snprintf(r, sizeof r, "%.4f", p.r);
    out.push_back("ions " + ion_name(c, p.i) + " and " + ion_name(c, p.j) + " are " + r + " Angstrom apart, " + why);
  }
  return out;
}

}  // namespace kestrin::crystalio
