// kestrin-embed's command line and its fit, on arbitrary input.
//
// Input: the bytes up to the first 0xff are the command line, its arguments
// split at NUL bytes; the bytes after it describe a small fit problem (see
// problem_of). Checked:
//  - the parser either refuses with a usage error (status 2, its message on
//    one line however odd the values quoted back) or
//    gives options the later steps may rely on: an input and a directory,
//    radii positive and finite in order, no control character in the method
//    and no quote or blank in a pseudopotential name (both are written into
//    input files), xtb only under gfn1 or gfn2;
//  - the fit either says why it failed or meets its constraints, as
//    recomputed here in long double from the charges it gives: neutral,
//    free of a dipole and on target at every site, with every charge finite
//    and only the fitted ones changed; fewer fitted charges than
//    constraints is always a failure.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/error.h"
#include "embed/fit.h"
#include "embed/options.h"
#include "structure/units.h"

using namespace kestrin;
using namespace kestrin::embed;

namespace {

constexpr uint8_t part_end = 0xff;
// A problem of at most this many centres keeps one run to milliseconds.
constexpr std::size_t max_centres = 40;
// The recomputation in long double rounds too: some 2^-64 of each term's
// magnitude, bounded here by 2^-60 of their sum, on top of the fit's
// tolerances (which count the fit's own rounding in).
constexpr long double recompute_share = 1.0L / (1ULL << 60);

bool printable(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

void check_options(const std::vector<std::string>& args) {
  Options o;
  try {
    o = parse_options(args);
  } catch (const cli::Error& e) {
    if (e.status != cli::status_usage || std::string(e.what()).empty()) std::abort();
    // One line and the pointer to --help, whatever the values quoted back.
    const std::string text = cli::error_text("kestrin-embed", e);
    if (std::count(text.begin(), text.end(), '\n') != 2) std::abort();
    return;
  }
  if (o.help || o.version) return;
  if (o.input.empty() || o.dir.empty()) std::abort();
  if (!(std::isfinite(o.qm) && o.qm > 0)) std::abort();
  if (!(std::isfinite(o.boundary) && o.boundary >= 0)) std::abort();
  if (o.zone2 > 0 && o.zone2 < o.qm + o.boundary) std::abort();
  if (o.radius > 0 && (o.radius <= o.qm + o.boundary || (o.zone2 > 0 && o.radius <= o.zone2))) std::abort();
  if (!printable(o.method)) std::abort();
  for (const auto& [el, name] : o.ecp)
    if (name.empty() || !printable(name) || name.find_first_of(" \"") != std::string::npos) std::abort();
  if (o.code == Code::xtb && !o.method.empty() && o.method != "gfn1" && o.method != "gfn2") std::abort();
  if (o.mult < 0) std::abort();
}

// Two bytes as a number of [-32768, 32767] / `scale`.
double number(const uint8_t*& p, const uint8_t* end, double scale) {
  if (end - p < 2) return 0.0;
  const int16_t v = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
  p += 2;
  return v / scale;
}

// One byte a centre for its role (bit 0 a site, else bit 1 fitted), then
// its position (Angstrom, in steps of 0.01), charge (e, steps of 0.01) and,
// for a site, the target potential (volts, steps of 1e-4).
FitProblem problem_of(const uint8_t* p, const uint8_t* end) {
  FitProblem f;
  while (p < end && f.pos.size() < max_centres) {
    const uint8_t role = *p++;
    Point r;
    for (double& x : r) x = number(p, end, 100.0);
    const std::size_t k = f.pos.size();
    f.pos.push_back(r);
    f.q.push_back(number(p, end, 100.0));
    if (role & 1) {
      f.sites.push_back(k);
      f.target.push_back(number(p, end, 1e4));
    } else if (role & 2) {
      f.fitted.push_back(k);
    }
  }
  return f;
}

void check_fit(const FitProblem& p) {
  FitResult r;
  try {
    r = fit_charges(p);
  } catch (const cli::Error&) {
    return;
  }
  // Fewer charges than constraints is always refused.
  if (p.fitted.size() < p.sites.size() + 4) std::abort();
  if (r.q.size() != p.q.size()) std::abort();
  std::vector<bool> fitted(p.q.size(), false);
  for (std::size_t k : p.fitted) fitted[k] = true;
  long double total = 0, d[3] = {0, 0, 0}, radius = 0, abs_total = 0, abs_d = 0;
  for (std::size_t k = 0; k < r.q.size(); ++k) {
    if (!std::isfinite(r.q[k])) std::abort();
    if (!fitted[k] && r.q[k] != p.q[k]) std::abort();
    total += r.q[k];
    abs_total += std::fabs(r.q[k]);
    for (int c = 0; c < 3; ++c) {
      d[c] += static_cast<long double>(r.q[k]) * p.pos[k][c];
      abs_d += std::fabs(static_cast<long double>(r.q[k]) * p.pos[k][c]);
    }
    if (fitted[k]) radius = std::fmax(radius, std::hypot(p.pos[k][0], p.pos[k][1], p.pos[k][2]));
  }
  if (std::fabs(total) > charge_tolerance_e + recompute_share * abs_total) std::abort();
  const long double dipole = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (dipole > charge_tolerance_e * std::fmax(radius, 1.0L) + recompute_share * abs_d) std::abort();
  for (std::size_t s = 0; s < p.sites.size(); ++s) {
    const std::size_t i = p.sites[s];
    long double v = 0, mag = 0;
    for (std::size_t k = 0; k < p.pos.size(); ++k) {
      if (k == i) continue;
      const long double x = static_cast<long double>(p.pos[i][0]) - p.pos[k][0],
                        y = static_cast<long double>(p.pos[i][1]) - p.pos[k][1],
                        z = static_cast<long double>(p.pos[i][2]) - p.pos[k][2];
      const long double t = r.q[k] / std::sqrt(x * x + y * y + z * z);
      v += t;
      mag += std::fabs(t);
    }
    const long double miss = std::fabs(coulomb_volt_angstrom * v - p.target[s]);
    if (miss > potential_tolerance_volt + recompute_share * coulomb_volt_angstrom * mag) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* end = data + size;
  const uint8_t* split = data;
  while (split < end && *split != part_end) ++split;
  std::vector<std::string> args(1);
  for (const uint8_t* p = data; p < split; ++p) {
    if (*p == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(*p);
  }
  check_options(args);
  if (split < end) check_fit(problem_of(split + 1, end));
  return 0;
}
