#include "export/check.h"

#include <algorithm>
#include <cmath>

#include "cluster/coulomb.h"
#include "ewald/ewald.h"
#include "structure/units.h"
#include "textio/number_text.h"

namespace kestrin::exporter {

namespace {

// Figures are printed with a micro-unit resolution, percentages finer than
// any difference that matters for an embedding.
constexpr int figure_decimals = 6, percent_decimals = 4;

void line(std::string& out, const char* name, double v, const char* unit, int decimals = figure_decimals) {
  std::string value;
  put_fixed(value, v, decimals);
  put_figure(out, name, value, unit);
}

}  // namespace

double potential_at_centre(const Cluster& f, const std::vector<double>& q, const std::vector<std::size_t>& which) {
  std::vector<Vec3> pos;
  std::vector<double> charges;
  for (std::size_t k : which) {
    const auto& b = f.sites[k].bohr;
    pos.push_back({bohr_to_angstrom * b[0], bohr_to_angstrom * b[1], bohr_to_angstrom * b[2]});
    charges.push_back(q[k]);
  }
  return coulomb_at(pos, charges, Vec3{0, 0, 0}).volts;
}

std::string check_report(const CheckInput& in) {
  const Cluster& f = *in.cluster;
  const std::vector<double>& q = *in.q;
  double total = 0.0, qabs = 0.0, dip[3] = {0, 0, 0}, radius = 0.0;
  for (std::size_t k : in.charges) {
    total += q[k];
    qabs += std::fabs(q[k]);
    const auto& b = f.sites[k].bohr;
    for (int i = 0; i < 3; ++i) dip[i] += q[k] * bohr_to_angstrom * b[i];
    radius = std::max(radius, bohr_to_angstrom * std::hypot(b[0], b[1], b[2]));
  }
  const double p = std::hypot(dip[0], dip[1], dip[2]);
  const double v = potential_at_centre(f, q, in.charges);

  std::string out = "point charges: " + std::to_string(in.charges.size()) + "\n";
  line(out, "total charge", total, "e");
  line(out, "dipole moment", p, "e Angstrom");
  line(out, "dipole moment in Debye", p * debye_per_e_angstrom, "Debye");
  line(out, "potential at the centre from the point charges", v, "V");

  bool large = false;
  if (in.madelung_source == MadelungSource::ewald) {
    // Hartree per e at Bohr distances: the same Coulomb sum in V at Angstrom.
    const double m = coulomb_volt_angstrom * in.madelung / bohr_to_angstrom;
    line(out, "Madelung potential at the centre", m, "V");
    double target = m;
    if (in.qm_given) {
      const double share = potential_at_centre(f, q, in.qm);
      line(out, "share of the quantum region's ligands", share, "V");
      target = m - share;
      line(out, "Madelung potential less that share", target, "V");
    }
    const double diff = v - target;
    line(out, "difference", diff, "V");
    if (target != 0.0) line(out, "relative difference", 100 * diff / std::fabs(target), "%", percent_decimals);
    large = std::fabs(diff) > large_difference * std::fabs(target);
  }

  if (f.ligands() == 0) out += "note: the report holds no ligands\n";
  if (in.madelung_source == MadelungSource::unknown)
    out += "note: no Madelung potential: give --structure FILE, the structure file kestrin read\n";
  if (in.madelung_source == MadelungSource::cluster) out += "note: no Ewald sum: the structure is a cluster (no $cell)\n";
  if (in.madelung_source == MadelungSource::ewald && in.background)
    out += "note: the cell is not neutral: the Ewald sum includes a uniform neutralising background\n";
  const bool charged = std::fabs(total) > neutral_share * qabs;
  if (charged) out += "warning: the point charges are not neutral\n";
  // The field inside a uniformly polarised sphere of radius R carrying the
  // dipole p: p / (4 pi epsilon_0 R^3).
  const double field = radius > 0.0 ? coulomb_volt_angstrom * p / (radius * radius * radius) : 0.0;
  const bool polar = field > large_dipole_field;
  if (polar) {
    out += "warning: the point charges' dipole moment makes a field of ";
    put_fixed(out, field, figure_decimals);
    out += " V/Angstrom inside a sphere of the array's radius, ";
    put_fixed(out, radius, figure_decimals);
    out += " Angstrom (above 0.01 V/Angstrom)\n";
  }
  if (large)
    out += "warning: the point charges' potential differs from the Madelung potential by more than " +
           std::to_string(static_cast<int>(100 * large_difference)) + " %\n";
  // With no point charges left, the quantum region took the whole array:
  // a larger cutoff is then exactly the remedy.
  const bool swallowed = in.charges.empty();
  if (swallowed && in.qm_given) {
    out += "warning: the quantum region swallowed the array: --qm ";
    put_shortest(out, in.qm_radius);
    out += " reaches past the array's radius, so no point charges are left; give kestrin a larger cutoff or --qm "
           "a smaller radius\n";
  }
  if ((charged || large || polar) && !swallowed && in.madelung_source != MadelungSource::cluster)
    out += "advice: a larger cutoff is not the remedy, since spherical sums of an ionic crystal do not converge "
           "as the radius grows; kestrin-embed builds a neutral, dipole-free array whose charges are fitted to the "
           "Ewald potential (kestrin-embed --qm RADIUS STRUCTURE -o DIR)\n";
  return out;
}

}  // namespace kestrin::exporter
