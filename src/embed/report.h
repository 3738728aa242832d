// report.txt: one `name: value unit` line per figure in a fixed order, then
// the notes and warnings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "embed/array.h"
#include "embed/check.h"
#include "embed/embedding_xyz.h"

namespace kestrin::embed {

// Above these the check warns (volts).
inline constexpr double rms_warning_volt = 1e-6;
inline constexpr double max_warning_volt = 1e-5;

struct Counts {
  std::size_t qm = 0, boundary = 0, zone2 = 0, fitted = 0, all = 0;
};

struct Figures {
  Deviation at_points, at_sites;  // volts
  double total_charge = 0.0;      // e
  double dipole = 0.0;            // e Angstrom
  double ewald_bound = 0.0;       // volts
  std::size_t charges = 0;        // point charges: every centre outside the quantum region
  double charges_total = 0.0;     // e
  double nuclear_energy = 0.0;    // Hartree: the quantum nuclei in the point charges' field
};

struct Report {
  std::string source, centre, charges;
  double remainder = 0.0;
  bool fitted = true;
  long rank = 0, constraints = 0;
  uint64_t seed = 0;
  double qm_radius = 0.0, boundary_width = 0.0, zone2_radius = 0.0, array_radius = 0.0;
  Counts counts;
  Figures points;
  double max_change = 0.0;
  double madelung = 0.0;
  double qm_charge = 0.0;
  std::string basis;                     // the quantum region's, lower-cased
  std::vector<std::string> nuclei;       // how the nuclear charges were taken, for the report
  std::vector<std::string> notes, warnings;
};

// The figures of the check from the array as read back.
Figures measure(const Crystal& c, const ReadBack& back, const std::vector<Point>& pts, const CrystalPotential& crystal,
                const Array& a, const Zones& z, Report& r);

std::string report_text(const Report& r);
// The note: and warning: lines, also for standard error.
std::vector<std::string> report_messages(const Report& r);

}  // namespace kestrin::embed
