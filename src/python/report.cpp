/*
 * Copies the figures of an embedding's report into a Python dict under names that end in their
 * unit where they have one. The values go over as they stand, except the deviations and the Ewald
 * bound, which are turned from volt to microvolt. Python code reads the dict by these keys, so
 * renaming one breaks its callers.
 */
#include "python/report.h"

#include "embed/check.h"

namespace kestrin::python {

namespace {

constexpr double microvolt = 1e6;  // per volt, as report.txt gives the deviations

}  // namespace

py::dict report_dict(const embed::Report& r) {
  py::dict d;
  d["cell_charge_spread_e"] = r.remainder;
  d["qm_radius_angstrom"] = r.qm_radius;
  d["qm_radius_realised_angstrom"] = r.qm_shell;
  d["boundary_width_angstrom"] = r.boundary_width;
  d["boundary_radius_realised_angstrom"] = r.boundary_shell;
  d["zone2_radius_angstrom"] = r.zone2_radius;
  d["zone2_radius_realised_angstrom"] = r.zone2_shell;
  d["array_radius_angstrom"] = r.array_radius;
  // A radius of zero or less stands for none asked and gives None.
  d["array_radius_asked_angstrom"] = r.asked_radius > 0 ? py::object(py::float_(r.asked_radius)) : py::none();
  d["qm_ions"] = r.counts.qm;
  d["boundary_ions"] = r.counts.boundary;
  d["zone2_ions"] = r.counts.zone2;
  d["fitted_ions"] = r.counts.fitted;
  d["centres"] = r.counts.all;
  d["fit"] = r.fitted;
  // Without a fit these three keys are absent, not None, so a reader should look at "fit" first.
  if (r.fitted) {
    d["fit_rank"] = r.rank;
    d["fit_constraints"] = r.constraints;
    d["fit_largest_miss_at_a_site_volt"] = r.fit_miss;
  }
  d["check_points"] = embed::check_point_count;
  d["check_seed"] = r.seed;
  // The pointers refer into r, which outlives the loop.
  const std::pair<const char*, const embed::Deviation*> deviations[] = {
      {"check_points", &r.points.at_points}, {"zone1_sites", &r.points.at_sites}, {"zone2_points", &r.points.at_zone2}};
  for (const auto& [where, dev] : deviations) {
    // The place is put into the key: "zone1_sites" gives "rms_deviation_at_zone1_sites_microvolt",
    // and an rms of 2.5e-6 V is stored as 2.5.
    d[py::str(std::string("rms_deviation_at_") + where + "_microvolt")] = dev->rms * microvolt;
    d[py::str(std::string("largest_deviation_at_") + where + "_microvolt")] = dev->max * microvolt;
  }
  d["zone2_points"] = embed::zone2_point_count;
  d["total_charge_e"] = r.points.total_charge;
  d["dipole_e_angstrom"] = r.points.dipole;
  d["largest_change_of_a_fitted_charge_e"] = r.change.by;
  d["madelung_potential_at_the_centre_volt"] = r.madelung;
  d["ewald_error_bound_microvolt"] = r.points.ewald_bound * microvolt;
  d["qm_charge_e"] = r.qm_charge;
  d["point_charges"] = r.points.charges;
  d["point_charges_total_e"] = r.points.charges_total;
  d["qm_nuclei_in_the_point_charges_hartree"] = r.points.nuclear_energy;
  return d;
}

}  // namespace kestrin::python
