#include "embed/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cluster/coulomb.h"
#include "embed/basis.h"
#include "structure/elements.h"
#include "structure/units.h"
#include "textio/number_text.h"

namespace kestrin::embed {

namespace {

constexpr double microvolt = 1e6;  // per volt

std::string line(const char* name, double v, const char* unit, const char* fmt = "%.6g") {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  std::string s;
  put_figure(s, name, buf, unit);
  return s;
}

std::string count_line(const char* name, std::size_t n) {
  std::string s;
  put_figure(s, name, std::to_string(n), "");
  return s;
}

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
  const std::vector<double> v = coulomb_at(pc_pos, pc_q, at);  // volts
  for (std::size_t i = 0; i < z.qm.size(); ++i) {
    const std::size_t k = z.qm[i];
    const std::string& el = a.cluster.sites[k].el;
    const int zn = atomic_number(el), zeff = nuclear_charge(zn, basis);
    f.nuclear_energy += zeff * v[i] / hartree_ev;
    if (zeff != zn) {
      const std::string n = el + " " + std::to_string(zeff);
      if (std::find(nuclei.begin(), nuclei.end(), n) == nuclei.end()) nuclei.push_back(n);
    }
  }
}

// "0 to 2.2 Angstrom from the centre, 0.1 Angstrom clear of every ion"
std::string within(double inner, double outer) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%g to %g Angstrom from the centre, %g Angstrom clear of every ion", inner, outer,
                point_clearance_ang);
  return buf;
}

std::string change_at(const Change& c) {
  if (c.ion.empty()) return "none";
  char buf[96];
  std::snprintf(buf, sizeof buf, ", %.6f Angstrom from the centre: %.6g e to %.6g e", c.dist, c.from, c.to);
  return c.ion + buf;
}

}  // namespace

Figures measure(const Crystal& c, const ReadBack& back, const CheckPoints& pts, const CrystalPotential& crystal,
                const Array& a, const Zones& z, Report& r) {
  Figures f;
  // One Ewald sum for both sets of points: its setup is paid once.
  std::vector<Point> all = pts.qm;
  all.insert(all.end(), pts.zone2.begin(), pts.zone2.end());
  const std::vector<double> arr = coulomb_at(back.pos, back.q, all);
  const std::vector<double> ew = crystal_at(c, all, f.ewald_bound);
  f.ewald_bound = std::max(f.ewald_bound, crystal.bound);
  const auto split = static_cast<std::ptrdiff_t>(pts.qm.size());
  f.at_points = deviation({arr.begin(), arr.begin() + split}, {ew.begin(), ew.begin() + split});
  f.at_zone2 = deviation({arr.begin() + split, arr.end()}, {ew.begin() + split, ew.end()});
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

Change largest_change(const Crystal& c, const Array& a, const Zones& z, const std::vector<double>& q) {
  Change ch;
  for (std::size_t k : z.zone3) {
    const double by = std::fabs(q[k] - a.q[k]);
    if (!(by > ch.by)) continue;
    const std::size_t i = static_cast<std::size_t>(a.ion[k]);
    ch = {by, c.ions[i].el + " (cell ion " + std::to_string(i + 1), a.dist[k], a.q[k], q[k]};
    if (!c.ions[i].label.empty()) ch.ion += ", site " + c.ions[i].label;
    ch.ion += ")";
  }
  return ch;
}

std::string change_warning(const Crystal& c, const Change& change) {
  double largest = 0.0;
  for (const Ion& ion : c.ions) largest = std::max(largest, std::fabs(ion.q));
  if (!(change.by > large_change_share * largest)) return {};
  char buf[320];
  std::snprintf(buf, sizeof buf,
                "the fit changes a charge by %.3g e (%s, %.4f Angstrom from the centre), more than a quarter of the "
                "cell's largest charge, %.6g e: zone 3 is too thin to carry the fit; give a larger --radius or a "
                "smaller --zone2",
                change.by, change.ion.c_str(), change.dist, largest);
  return buf;
}

std::string report_text(const Report& r) {
  std::string t;
  t += "structure: " + r.source + "\n";
  t += "centre: " + r.centre + "\n";
  t += "charges: " + r.charges + "\n";
  t += line("cell charge spread over its ions", r.remainder, "e");
  t += line("quantum region radius", r.qm_radius, "Angstrom");
  t += line("quantum region radius (realised)", r.qm_shell, "Angstrom");
  t += line("boundary width", r.boundary_width, "Angstrom");
  t += line("boundary radius (realised)", r.boundary_shell, "Angstrom");
  t += line("zone 2 radius", r.zone2_radius, "Angstrom");
  t += line("zone 2 radius (realised)", r.zone2_shell, "Angstrom");
  t += line("array radius", r.array_radius, "Angstrom");
  if (r.asked_radius > 0)
    t += line("array radius (asked)", r.asked_radius, "Angstrom");
  else
    t += "array radius (asked): none, the default of at most " + std::to_string(default_array_size) + " centres\n";
  t += count_line("quantum ions", r.counts.qm);
  t += count_line("boundary ions", r.counts.boundary);
  t += count_line("zone 2 ions", r.counts.zone2);
  t += count_line("fitted ions", r.counts.fitted);
  t += count_line("centres in all", r.counts.all);
  t += std::string("fit: ") + (r.fitted ? "yes" : "no (--no-fit)") + "\n";
  if (r.fitted) {
    t += "fit rank: " + std::to_string(r.rank) + " of " + std::to_string(r.constraints) + "\n";
    t += line("fit's largest miss at a site", r.fit_miss, "V", "%.2g");
  }
  t += count_line("check points", static_cast<std::size_t>(check_point_count));
  t += "check seed: " + std::to_string(r.seed) + "\n";
  t += "check points' region: the quantum region's sphere, " + within(0.0, r.qm_radius) + "\n";
  t += line("rms deviation at check points", r.points.at_points.rms * microvolt, "microvolt", "%.4g");
  t += line("largest deviation at check points", r.points.at_points.max * microvolt, "microvolt", "%.4g");
  t += "zone-1 sites: the quantum and boundary ions' positions, each site's own ion left out\n";
  t += line("rms deviation at zone-1 sites", r.points.at_sites.rms * microvolt, "microvolt", "%.4g");
  t += line("largest deviation at zone-1 sites", r.points.at_sites.max * microvolt, "microvolt", "%.4g");
  t += count_line("zone-2 points", static_cast<std::size_t>(zone2_point_count));
  t += "zone-2 points' region: the quantum region's radius to zone 2's, " + within(r.qm_radius, r.zone2_radius) + "\n";
  t += line("rms deviation at zone-2 points", r.points.at_zone2.rms * microvolt, "microvolt", "%.4g");
  t += line("largest deviation at zone-2 points", r.points.at_zone2.max * microvolt, "microvolt", "%.4g");
  t += line("total charge", r.points.total_charge, "e", "%.3g");
  t += line("dipole", r.points.dipole, "e Angstrom", "%.3g");
  t += line("largest change of a fitted charge", r.change.by, "e", "%.6g");
  t += "largest change of a fitted charge at: " + change_at(r.change) + "\n";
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
  if (std::fabs(r.qm_charge) > neutral_region_e)
    out.push_back(
        "note: potentials are Ewald's, whose zero is the cell average of the neutral infinite crystal; it shifts the "
        "energies of a charged quantum region");
  if (r.remainder != 0.0) out.push_back("note: the cell's charge was spread evenly over its ions");
  for (const std::string& n : r.notes) out.push_back("note: " + n);
  for (const std::string& w : r.warnings) out.push_back("warning: " + w);
  return out;
}

}  // namespace kestrin::embed
