#include "embed/charge_checks.h"

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "cli/error.h"
#include "crystalio/contacts.h"

namespace kestrin::embed {

namespace {

// The species whose charges --charges=guess chose, from the charges' source
// as kestrin-import words it: "common oxidation states: Cr +6 Si -4 O -2"
// (after "--charge, and " when some were given).
std::set<std::string> guessed_species(const std::string& source) {
  constexpr const char* marker = "common oxidation states:";
  const std::size_t at = source.find(marker);
  std::set<std::string> out;
  if (at == std::string::npos) return out;
  std::istringstream in(source.substr(at + std::char_traits<char>::length(marker)));
  for (std::string name, state; in >> name >> state;) out.insert(name);
  return out;
}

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
  const std::set<std::string> guessed = guessed_species(in.charges);
  if (guessed.empty()) return;
  crystalio::Crystal c;
  static_cast<Crystal&>(c) = in.crystal;
  std::vector<double> q;
  for (const Ion& ion : in.crystal.ions) q.push_back(ion.q);
  for (const crystalio::Contact& k : crystalio::contacts(c, q)) {
    const Ion &a = c.ions[k.pair.i], &b = c.ions[k.pair.j];
    if (!(a.q < 0 && b.q < 0) || (!guessed.count(species_of(a)) && !guessed.count(species_of(b)))) continue;
    char buf[200];
    std::snprintf(buf, sizeof buf, " are %.4f Angstrom apart, within the sum of their covalent radii, %.4f: ", k.pair.r,
                  k.sum);
    throw cli::Error({}, "--charges=guess makes anions of " + named(a) + " and " + named(b) + ", which" + buf +
                             "give the charges with --charge EL=Q");
  }
}

}  // namespace kestrin::embed
