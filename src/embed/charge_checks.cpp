#include "embed/charge_checks.h"

#include <cstdio>
#include <string>

#include "cli/error.h"
#include "crystalio/contacts.h"

namespace kestrin::embed {

namespace {

std::string species_of(const Ion& ion) { return ion.isotope.empty() ? ion.el : ion.isotope; }

// "Si -4", "O -2 (site O1)"
std::string named(const Ion& ion) {
  char q[32];
  std::snprintf(q, sizeof q, " %+g", ion.q);
  return species_of(ion) + q + (ion.label.empty() ? "" : " (site " + ion.label + ")");
}

}  // namespace

void refuse_chargeless(const Loaded& in) {
  for (const Ion& ion : in.crystal.ions)
    if (ion.q != 0.0) return;
  throw cli::Error({}, "every ion's charge is 0 (" + in.charges + "): nothing to embed; give the charges with --charge EL=Q");
}

void refuse_guessed_anion_contacts(const Loaded& in) {
  for (const crystalio::Contact& k : in.contacts) {
    const Ion &a = in.crystal.ions[k.pair.i], &b = in.crystal.ions[k.pair.j];
    if (!(a.q < 0 && b.q < 0) || (!in.guessed.count(species_of(a)) && !in.guessed.count(species_of(b)))) continue;
    char buf[200];
    std::snprintf(buf, sizeof buf, " are %.4f Angstrom apart, within the sum of their covalent radii, %.4f: ", k.pair.r,
                  k.sum);
    throw cli::Error({}, "--charges=guess makes anions of " + named(a) + " and " + named(b) + ", which" + buf +
                             "give the charges with --charge EL=Q");
  }
}

}  // namespace kestrin::embed
