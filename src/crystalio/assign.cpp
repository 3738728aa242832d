#include "crystalio/assign.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "crystalio/oxidation.h"
#include "crystalio/text.h"
#include "lattice/images.h"
#include "structure/elements.h"
#include "structure/structure.h"

namespace kestrin::crystalio {

namespace {

// Relative room on a squared reach in Bohr, for the roundings between it and
// the Angstrom distance compared with the reach: some 1e-16 each, far less.
constexpr double reach_room = 1e-9;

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
    if (c.ions[i].el == which || c.ions[i].isotope == which) return i;
  }
  throw InputError("--centre " + which + ": no such ion index, site label or element");
}

void move_to_front(Crystal& c, std::size_t i) {
  std::rotate(c.ions.begin(), c.ions.begin() + static_cast<long>(i), c.ions.begin() + static_cast<long>(i) + 1);
}

namespace {

// How the user names an ion's kind: D or T for hydrogen read as such, else
// its element.
const std::string& species_name(const Ion& ion) { return ion.isotope.empty() ? ion.el : ion.isotope; }

// The --charge that covers the ion: its own kind's, else (D, T) its element's.
const double* given_charge(const ReadOptions& o, const Ion& ion) {
  for (const std::string* key : {&species_name(ion), &ion.el}) {
    if (auto it = o.charges.find(*key); it != o.charges.end()) return &it->second;
  }
  return nullptr;
}

double kestrin_formal_charge(const std::string& el) {
  char sym[symbol_width] = {' ', ' '};
  for (std::size_t k = 0; k < el.size() && k < sizeof sym; ++k) sym[k] = el[k];
  return formal_charge(sym);
}

std::string joined(const std::set<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += " " + n;
  return out;
}

// No charges asked for: kestrin would take its formal charges and share out
// a neutralising guess among the ions it has none for, which for GaN is 0
// on every ion. Refused unless every element has a formal charge.
void refuse_kestrin_guess(const Crystal& c) {
  std::set<std::string> lacking;
  bool oxidation_numbers = true;
  for (const Ion& ion : c.ions) {
    if (kestrin_formal_charge(ion.el) == 0.0) lacking.insert(species_name(ion));
    oxidation_numbers = oxidation_numbers && !std::isnan(ion.ox);
  }
  if (lacking.empty()) return;
  throw InputError("no charges for" + joined(lacking) +
                   " (kestrin's formal charges lack them): give each with --charge EL=Q, or choose " +
                   rule_advice(ChargeRule::guess) + ", " +
                   (oxidation_numbers ? rule_advice(ChargeRule::oxidation) + ", " : "") + "or " +
                   rule_advice(ChargeRule::formal));
}

// --charges=guess: the --charge values where given, common oxidation states
// for the rest.
std::vector<double> guessed_charges(const Crystal& c, const ReadOptions& o, std::string& source,
                                    std::set<std::string>& guessed) {
  std::vector<Species> species;  // in order of first appearance
  for (const Ion& ion : c.ions) {
    auto it = std::find_if(species.begin(), species.end(),
                           [&](const Species& s) { return s.name == species_name(ion); });
    if (it == species.end()) {
      Species s{species_name(ion), ion.el};
      if (const double* q = given_charge(o, ion)) {
        s.given = true;
        s.q = *q;
      }
      species.push_back(s);
      it = species.end() - 1;
    }
    ++it->count;
  }
  const std::map<std::string, int> states = guess_states(species);
  source = o.charges.empty() ? "common oxidation states:" : "--charge, and common oxidation states:";
  for (const Species& s : species) {
    if (s.given) continue;
    source += " " + s.name + " " + signed_state(states.at(s.name));
    guessed.insert(s.name);
  }
  std::vector<double> q;
  for (const Ion& ion : c.ions) {
    const double* given = given_charge(o, ion);
    q.push_back(given ? *given : states.at(species_name(ion)));
  }
  return q;
}

}  // namespace

Charges choose_charges(const Crystal& c, const ReadOptions& o) {
  Charges ch;
  if (o.charge_rule == ChargeRule::formal) {
    ch.source = "none written (--charges=formal): kestrin's formal charges and guess";
    return ch;
  }
  const bool oxidation = o.charge_rule == ChargeRule::oxidation;
  if (o.charges.empty() && o.charge_rule == ChargeRule::none) {
    if (!has_charges(c)) {
      refuse_kestrin_guess(c);
      ch.source = "none written; kestrin takes its formal charges";
      return ch;
    }
    for (const Ion& ion : c.ions) ch.q.push_back(ion.q);
    ch.source = "the source file's charge block";
  } else if (o.charge_rule == ChargeRule::guess) {
    ch.q = guessed_charges(c, o, ch.source, ch.guessed);
  } else {
    std::set<std::string> missing;
    for (const Ion& ion : c.ions) {
      if (const double* q = given_charge(o, ion)) {
        ch.q.push_back(*q);
      } else if (oxidation && !std::isnan(ion.ox)) {
        ch.q.push_back(ion.ox);
      } else {
        missing.insert(species_name(ion));
        ch.q.push_back(0.0);
      }
    }
    if (!missing.empty()) {
      throw InputError(std::string(oxidation ? "no oxidation number or --charge for" : "no --charge for") +
                       joined(missing) + " (kestrin takes charges for all ions or none)");
    }
    ch.source = oxidation ? (o.charges.empty() ? "oxidation numbers" : "oxidation numbers and --charge") : "--charge";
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

std::vector<double> kestrin_charges(const Crystal& c, const Charges& ch) {
  if (!ch.q.empty()) return ch.q;
  std::vector<double> q;
  double qsum = 0;
  int nzero = 0;
  for (const Ion& ion : c.ions) {
    q.push_back(kestrin_formal_charge(ion.el));
    qsum += q.back();
    if (q.back() == 0.0) ++nzero;
  }
  for (double& x : q) {
    if (x == 0.0) x = -(qsum / nzero);
  }
  return q;
}

std::string rule_advice(ChargeRule r) {
  switch (r) {
    case ChargeRule::guess:
      return "--charges=guess (common oxidation states)";
    case ChargeRule::oxidation:
      return "--charges=oxidation (the file's oxidation numbers)";
    case ChargeRule::formal:
      return "--charges=formal (kestrin's neutralising guess)";
    case ChargeRule::none:
      break;
  }
  return "";
}

std::vector<ChargeRule> neutralising_rules(const Crystal& c, const ReadOptions& o, double room) {
  const bool oxidation_numbers =
      std::any_of(c.ions.begin(), c.ions.end(), [](const Ion& ion) { return !std::isnan(ion.ox); });
  std::vector<ChargeRule> out;
  for (ChargeRule r : {ChargeRule::guess, ChargeRule::oxidation}) {
    if (r == o.charge_rule || (r == ChargeRule::oxidation && !oxidation_numbers)) continue;
    ReadOptions tried = o;
    tried.charge_rule = r;
    double sum = 0.0;
    try {
      for (double q : kestrin_charges(c, choose_charges(c, tried))) sum += q;
    } catch (const InputError&) {
      continue;
    }
    if (std::fabs(sum) <= room) out.push_back(r);
  }
  return out;
}

std::vector<IonPair> pairs_within(const Crystal& c, double reach) {
  // A cluster has no images: its Images stay unused.
  const Images images(c.cell);
  const double reach_bohr = reach / bohr_to_angstrom;
  // Squared lengths beyond this are surely past reach in Angstrom: the room
  // covers the roundings of the square root and of the conversion.
  const double past_reach2 = reach_bohr * reach_bohr * (1 + reach_room);
  const double round_r = images.rounding_radius();
  std::vector<IonPair> out;
  for (std::size_t i = 0; i < c.ions.size(); ++i) {
    for (std::size_t j = i + 1; j < c.ions.size(); ++j) {
      // The difference of the Cartesian positions, rounded as a whole: each
      // ion's own fractional coordinates would carry the rounding of its
      // distance from the origin, which in a strongly skewed cell is not
      // small beside a contact.
      const Vec3 d = sub(c.ions[j].xyz, c.ions[i].xyz);
      const Vec3 x = c.cluster ? d : images.rounded(d);
      const double len2 = dot(x, x);
      // Rounding finds every image nearer than its radius; beyond that only
      // a search finds a nearer one, and only one within reach matters.
      const bool search = !c.cluster && !(len2 < round_r * round_r) && reach_bohr > round_r;
      if (!search && !(len2 <= past_reach2)) continue;
      double len = std::sqrt(len2);
      if (search) len = std::min(len, images.nearest_within(d, reach_bohr));
      const double r = len * bohr_to_angstrom;
      if (r < reach) out.push_back({i, j, r});
    }
  }
  return out;
}

}  // namespace kestrin::crystalio
