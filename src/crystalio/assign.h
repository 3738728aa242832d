// The choices made on top of what was read, for kestrin-import and
// kestrin-embed alike: the centre ion and the charges.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "crystalio/crystal.h"
#include "crystalio/options.h"

namespace kestrin::crystalio {

// The 0-based index of the ion that `which` names: a 1-based index (all
// digits), else a CIF site label (its first image), else an element symbol
// (its first ion). Throws InputError.
std::size_t find_centre(const Crystal& c, const std::string& which);

// Moves ion i to the front; the others keep order.
void move_to_front(Crystal& c, std::size_t i);

struct Charges {
  std::vector<double> q;  // rounded to the written five decimals; empty: no block
  std::string source;     // for the header
  long net = 0;           // sum of the written charges in units of 1e-5
  std::set<std::string> guessed;  // the species (D and T apart) whose charges --charges=guess chose
};

// --charge values, then the rule of --charges (the CIF's oxidation numbers,
// common oxidation states, or kestrin's formal charges), else the source's
// own charge block. Throws InputError when an element is left without a
// charge (without --charges, when kestrin's formal charges lack it), or a
// charge does not fit its columns.
Charges choose_charges(const Crystal& c, const ReadOptions& o);

// The charges kestrin takes from the file written with `ch`: the written
// ones, else its formal charges with the neutralising guess on the ions
// whose element has none.
std::vector<double> kestrin_charges(const Crystal& c, const Charges& ch);

// The --charges option for a rule as the advice names it, with what it
// takes: "--charges=guess (common oxidation states)".
std::string rule_advice(ChargeRule r);

// The rules, guess then oxidation, other than o's own, under which o's
// --charge values and the rule give charges (as kestrin takes them) adding
// up to within `room` e of zero. Oxidation is tried only when the file
// carries oxidation numbers; a rule that fails with InputError is left out.
std::vector<ChargeRule> neutralising_rules(const Crystal& c, const ReadOptions& o, double room);

struct IonPair {
  std::size_t i, j;  // 0-based, i < j
  double r;          // Angstrom
};

// Every pair of ions closer than `reach` Angstrom (minimum image in a cell,
// plain distance in a cluster).
std::vector<IonPair> pairs_within(const Crystal& c, double reach);

}  // namespace kestrin::crystalio
