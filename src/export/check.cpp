#include "export/check.h"

#include <cmath>

#include "ewald/ewald.h"
#include "export/number_text.h"

namespace kestrin {

namespace {

// Figures are printed with a micro-unit resolution, percentages finer than
// any difference that matters for an embedding.
constexpr int figure_decimals = 6, percent_decimals = 4;

void line(std::string& out, const char* name, double v, const char* unit, int decimals = figure_decimals) {
  out += name;
  out += ": ";
  put_fixed(out, v, decimals);
  out += ' ';
  out += unit;
  out += '\n';
}

}  // namespace

double potential_at_centre(const LigandsFile& f, const std::vector<double>& q, const std::vector<std::size_t>& which) {
  double v = 0.0;
  for (std::size_t k : which) {
    const auto& b = f.ligs[k].bohr;
    v += q[k] / std::hypot(b[0], b[1], b[2]);
  }
  return v;
}

std::string check_report(const CheckInput& in) {
  const LigandsFile& f = *in.file;
  const std::vector<double>& q = *in.q;
  double total = 0.0, qabs = 0.0, dip[3] = {0, 0, 0};
  for (std::size_t k : in.charges) {
    total += q[k];
    qabs += std::fabs(q[k]);
    for (int i = 0; i < 3; ++i) dip[i] += q[k] * bohr_to_angstrom * f.ligs[k].bohr[i];
  }
  const double p = std::hypot(dip[0], dip[1], dip[2]);
  const double v = volt_per_hartree * potential_at_centre(f, q, in.charges);

  std::string out = "point charges: " + std::to_string(in.charges.size()) + "\n";
  line(out, "total charge", total, "e");
  line(out, "dipole moment", p, "e Angstrom");
  line(out, "dipole moment in Debye", p * debye_per_e_angstrom, "Debye");
  line(out, "potential at the centre from the point charges", v, "V");

  bool large = false;
  if (in.madelung_source == MadelungSource::ewald) {
    const double m = volt_per_hartree * in.madelung;
    line(out, "Madelung potential at the centre", m, "V");
    double target = m;
    if (in.qm_given) {
      const double share = volt_per_hartree * potential_at_centre(f, q, in.qm);
      line(out, "share of the quantum region's ligands", share, "V");
      target = m - share;
      line(out, "Madelung potential less that share", target, "V");
    }
    const double diff = v - target;
    line(out, "difference", diff, "V");
    if (target != 0.0) line(out, "relative difference", 100 * diff / std::fabs(target), "%", percent_decimals);
    large = std::fabs(diff) > large_difference * std::fabs(target);
  }

  if (f.ligs.empty()) out += "note: the report holds no ligands\n";
  if (in.madelung_source == MadelungSource::unknown)
    out += "note: no Madelung potential: give --structure FILE, the structure file kestrin read\n";
  if (in.madelung_source == MadelungSource::cluster) out += "note: no Ewald sum: the structure is a cluster (no $cell)\n";
  if (in.madelung_source == MadelungSource::ewald && in.background)
    out += "note: the cell is not neutral: the Ewald sum includes a uniform neutralising background\n";
  const bool charged = std::fabs(total) > neutral_share * qabs;
  if (charged) out += "warning: the point charges are not neutral\n";
  if (large)
    out += "warning: the point charges' potential differs from the Madelung potential by more than " +
           std::to_string(static_cast<int>(100 * large_difference)) + " %\n";
  if (charged || large)
    out += "advice: a larger cutoff is not the remedy, since spherical sums of an ionic crystal do not converge "
           "as the radius grows; use a neutral, dipole-free array instead (whole neutral cells or shells, or "
           "charges fitted to the Ewald potential)\n";
  return out;
}

}  // namespace kestrin
