#include "embed/load.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cli/error.h"
#include "cli/options.h"
#include "fileio/whole_file.h"
#include "import/assign.h"
#include "import/options.h"
#include "import/program.h"

namespace kestrin::embed {

namespace {

// What to give for a charged cell: first the --charges rules that make this
// cell neutral (a charge that spreading would only smear, such as Ce +3 for
// +4 in CeO2, is then set right), and --neutralise last.
std::string remedies(const import::Crystal& c, const import::Options& o, double room) {
  const std::vector<import::ChargeRule> rules = import::neutralising_rules(c, o, room);
  std::string out;
  for (std::size_t i = 0; i < rules.size(); ++i) out += (i > 0 ? " or " : "") + import::rule_advice(rules[i]);
  if (rules.size() == 1) out += ", which makes it neutral, or ";
  if (rules.size() > 1) out += ", either of which makes it neutral, or ";
  return out + "--neutralise to spread it evenly over the ions";
}

Loaded load(const import::Options& o, const std::string& text, bool neutralise) {
  import::Crystal c = import::read_crystal(o, text);
  if (c.ions.empty()) throw import::InputError("no ions");
  import::check_finite(c);
  if (c.ions.size() > static_cast<std::size_t>(max_ions)) throw import::too_many_ions(static_cast<long>(c.ions.size()));
  if (c.cluster) throw import::InputError("a cluster file (no lattice, no Madelung potential): kestrin-embed needs a crystal");
  for (std::size_t i = 0; i < c.ions.size(); ++i)
    if (c.ions[i].el.empty()) throw import::InputError("ion " + std::to_string(i + 1) + " has no element symbol");
  Loaded l;
  const std::size_t centre = o.centre.empty() ? 0 : import::find_centre(c, o.centre);
  l.centre = "ion " + std::to_string(centre + 1) + " of the source, " + c.ions[centre].el;
  if (!c.ions[centre].label.empty()) l.centre += " (site " + c.ions[centre].label + ")";
  import::move_to_front(c, centre);
  const import::Charges ch = import::choose_charges(c, o);
  l.charges = ch.source;
  const std::vector<double> q = import::kestrin_charges(c, ch);
  l.crystal = c;  // the core model, without the source's metadata
  for (std::size_t i = 0; i < q.size(); ++i) l.crystal.ions[i].q = q[i];
  l.notes = c.warnings;

  double sum = 0.0;
  for (double x : q) sum += x;
  const double n = static_cast<double>(q.size());
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", sum);
  if (std::fabs(sum) > neutral_per_ion * n && !neutralise)
    throw import::InputError(std::string("the cell's charges add up to ") + buf + " e, not 0; give " +
                             remedies(c, o, neutral_per_ion * n));
  l.remainder = sum;
  for (Ion& ion : l.crystal.ions) ion.q -= sum / n;
  return l;
}

}  // namespace

Loaded load_crystal(const std::string& input, const std::vector<std::string>& import_args, bool neutralise) {
  const std::string name = cli::shown_input(input);
  std::vector<std::string> args = import_args;
  args.push_back("--");
  args.push_back(input);
  const import::Options o = import::parse_options(args);
  WholeFile in;
  if (const int e = in.open_argument(input)) throw cli::Error(name, e == EISDIR ? "is a directory" : std::strerror(e));
  const std::string text(in.bytes());
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) throw cli::Error(name, "empty file");
  try {
    return load(o, text, neutralise);
  } catch (const import::InputError& e) {
    throw cli::Error(name, e.what());
  } catch (const std::exception& e) {
    throw cli::Error(name, e.what());
  }
}

}  // namespace kestrin::embed
