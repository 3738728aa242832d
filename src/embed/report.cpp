#include "embed/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "embed/basis.h"
#include "structure/elements.h"
#include "structure/units.h"

namespace kestrin::embed {

namespace {

constexpr double microvolt = 1e6;  // per volt

std::string line(const char* name, double v, const char* unit, const char* fmt = "%.6g") {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  std::string s = std::string(name) + ": " + buf;
  if (*unit) s += std::string(" ") + unit;
  return s + "\n";
}

std::string count_line(const char* name, std::size_t n) { return std::string(name) + ": " + std::to_string(n) + "\n"; }

// The energy of the quantum region's nuclei in the field of every other
// centre, as a quantum-chemistry code prints it: each nucleus's charge as the
// basis leaves it (def2-ECP's core taken off), in Hartree.
void nuclei_in_charges(const ReadBack& back, const Array& a, const Zones& z, const std::string& basis, Figures& f,
                       std::vector<std::string>& nuclei) {
  std::vector<std::size_t> others;
  for (std::size_t k = 0; k < back.q.size(); ++k)
    if (z.of[k] != Zone::qm) others.push_back(k);
  f.charges = others.size();
  for (std::size_t j : others) f.charges_total += back.q[j];
  std::vector<Point> at;
  for (std::size_t k : z.qm) at.push_back(back.pos[k]);
  std::vector<double> pc_q(others.size());
  std::vector<Point> pc_pos(others.size());
  for (std::size_t i = 0; i < others.size(); ++i) {
    pc_q[i] = back.q[others[i]];
    pc_pos[i] = back.pos[others[i]];
  }
  const std::vector<double> v = array_at(pc_pos, pc_q, at);  // volts
  for (std::size_t i = 0; i < z.qm.size(); ++i) {
    const std::size_t k = z.qm[i];
    const std::string& el = k == 0 ? a.ligands.centre : a.ligands.ligs[k - 1].el;
    const int zn = atomic_number(el), zeff = nuclear_charge(zn, basis);
    f.nuclear_energy += zeff * v[i] / hartree_ev;
    if (zeff != zn) {
      const std::string n = el + " " + std::to_string(zeff);
      if (std::find(nuclei.begin(), nuclei.end(), n) == nuclei.end()) nuclei.push_back(n);
    }
  }
}

}  // namespace

Figures measure(const Crystal& c, const ReadBack& back, const std::vector<Point>& pts, const CrystalPotential& crystal,
                const Array& a, const Zones& z, Report& r) {
  Figures f;
  const std::vector<double> arr = array_at(back.pos, back.q, pts);
  const std::vector<double> ew = crystal_at(c, pts, f.ewald_bound);
  f.ewald_bound = std::max(f.ewald_bound, crystal.bound);
  f.at_points = deviation(arr, ew);
  std::vector<double> site_arr, site_ew;
  for (const auto* zone : {&z.qm, &z.boundary})
    for (std::size_t k : *zone) {
      site_arr.push_back(site_potential(back.pos, back.q, k));
      site_ew.push_back(crystal.site[static_cast<std::size_t>(a.ion[k])]);
    }
  f.at_sites = deviation(site_arr, site_ew);
  Point d{};
  for (std::size_t k = 0; k < back.q.size(); ++k) {
    f.total_charge += back.q[k];
    for (int c = 0; c < 3; ++c) d[c] += back.q[k] * back.pos[k][c];
  }
  f.dipole = std::hypot(d[0], d[1], d[2]);
  nuclei_in_charges(back, a, z, r.basis, f, r.nuclei);
  if (f.at_points.rms > rms_warning_volt || f.at_sites.rms > rms_warning_volt)
    r.warnings.push_back("the rms deviation from the crystal's potential is above 1 microvolt");
  if (f.at_points.max > max_warning_volt || f.at_sites.max > max_warning_volt)
    r.warnings.push_back("the largest deviation from the crystal's potential is above 10 microvolts");
  return f;
}

std::string report_text(const Report& r) {
  std::string t;
  t += "structure: " + r.source + "\n";
  t += "centre: " + r.centre + "\n";
  t += "charges: " + r.charges + "\n";
  t += line("cell charge spread over its ions", r.remainder, "e");
  t += line("quantum region radius", r.qm_radius, "Angstrom");
  t += line("boundary width", r.boundary_width, "Angstrom");
  t += line("zone 2 radius", r.zone2_radius, "Angstrom");
  t += line("array radius", r.array_radius, "Angstrom");
  t += count_line("quantum ions", r.counts.qm);
  t += count_line("boundary ions", r.counts.boundary);
  t += count_line("zone 2 ions", r.counts.zone2);
  t += count_line("fitted ions", r.counts.fitted);
  t += count_line("centres in all", r.counts.all);
  t += std::string("fit: ") + (r.fitted ? "yes" : "no (--no-fit)") + "\n";
  if (r.fitted) t += "fit rank: " + std::to_string(r.rank) + " of " + std::to_string(r.constraints) + "\n";
  t += count_line("check points", static_cast<std::size_t>(check_point_count));
  t += "check seed: " + std::to_string(r.seed) + "\n";
  t += line("rms deviation at check points", r.points.at_points.rms * microvolt, "microvolt", "%.4g");
  t += line("largest deviation at check points", r.points.at_points.max * microvolt, "microvolt", "%.4g");
  t += line("rms deviation at zone-1 sites", r.points.at_sites.rms * microvolt, "microvolt", "%.4g");
  t += line("largest deviation at zone-1 sites", r.points.at_sites.max * microvolt, "microvolt", "%.4g");
  t += line("total charge", r.points.total_charge, "e", "%.3g");
  t += line("dipole", r.points.dipole, "e Angstrom", "%.3g");
  t += line("largest change of a fitted charge", r.max_change, "e", "%.6g");
  t += line("Madelung potential at the centre", r.madelung, "V", "%.9f");
  t += line("Ewald error bound", r.points.ewald_bound * microvolt, "microvolt", "%.2g");
  t += line("quantum region charge", r.qm_charge, "e", "%.9f");
  t += count_line("point charges", r.points.charges);
  t += line("point charges' total", r.points.charges_total, "e", "%.9f");
  std::string nuclei = "atomic numbers";
  if (!r.nuclei.empty()) {
    nuclei += ", but";
    for (const std::string& n : r.nuclei) nuclei += " " + n;
    nuclei += " (def2-ECP's core taken off)";
  }
  t += "nuclear charges: " + nuclei + "\n";
  t += line("quantum nuclei in the point charges", r.points.nuclear_energy, "Eh", "%.10f");
  for (const std::string& m : report_messages(r)) t += m + "\n";
  return t;
}

std::vector<std::string> report_messages(const Report& r) {
  std::vector<std::string> out;
  out.push_back(
      "note: potentials are Ewald's, whose zero is the cell average of the neutral infinite crystal; it shifts the "
      "energies of a charged quantum region");
  if (r.remainder != 0.0) out.push_back("note: the cell's charge was spread evenly over its ions");
  for (const std::string& n : r.notes) out.push_back("note: " + n);
  for (const std::string& w : r.warnings) out.push_back("warning: " + w);
  return out;
}

}  // namespace kestrin::embed
