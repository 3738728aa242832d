#include "embed/load.h"

#include <cmath>
#include <cstdio>

#include "cli/error.h"
#include "cli/options.h"
#include "crystalio/assign.h"
#include "crystalio/options.h"
#include "crystalio/read.h"

namespace kestrin::embed {

namespace {

// What to give for a charged cell: first the --charges rules that make this
// cell neutral (a charge that spreading would only smear, such as Ce +3 for
// +4 in CeO2, is then set right), and --neutralise last.
std::string remedies(const crystalio::Crystal& c, const crystalio::ReadOptions& o, double room) {
  const std::vector<crystalio::ChargeRule> rules = crystalio::neutralising_rules(c, o, room);
  std::string out;
  for (std::size_t i = 0; i < rules.size(); ++i) out += (i > 0 ? " or " : "") + crystalio::rule_advice(rules[i]);
  if (rules.size() == 1) out += ", which makes it neutral, or ";
  if (rules.size() > 1) out += ", either of which makes it neutral, or ";
  return out + "--neutralise to spread it evenly over the ions";
}

}  // namespace

Loaded load_crystal(const std::string& input, const crystalio::ReadOptions& o, bool neutralise) {
  return load_reading(crystalio::read_structure(o, input, cluster_refusal), o, neutralise, cli::shown_input(input));
}

Loaded load_reading(const crystalio::Reading& in, const crystalio::ReadOptions& o, bool neutralise,
                    const std::string& name) {
  if (in.crystal.cluster) throw cli::Error(name, cluster_refusal);
  Loaded l;
  l.centre = in.centre;
  l.charges = in.charges.source;
  l.crystal = in.crystal;  // the core model, without the source's metadata
  for (std::size_t i = 0; i < in.q.size(); ++i) l.crystal.ions[i].q = in.q[i];
  l.warnings = in.warnings;
  l.guessed = in.charges.guessed;
  l.contacts = in.contacts;

  double sum = 0.0;
  for (double x : in.q) sum += x;
  const double n = static_cast<double>(in.q.size());
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", sum);
  if (std::fabs(sum) > neutral_per_ion * n && !neutralise)
    throw cli::Error(name, std::string("the cell's charges add up to ") + buf + " e, not 0; give " +
                                                  remedies(in.crystal, o, neutral_per_ion * n));
  l.remainder = sum;
  for (Ion& ion : l.crystal.ions) ion.q -= sum / n;
  return l;
}

}  // namespace kestrin::embed
