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
// Zone 2's accuracy is told, not enforced: 250 points give its rms to some
// 5 % (1 / sqrt(2 x 250)) for a quarter of the Ewald sums a thousand would
// cost (1.2 s on a 500-ion cell).
inline constexpr long zone2_point_count = 250;
// A quantum region whose charge is within this of zero is neutral: below
// the 1e-5 e step of the charges kestrin-import writes, above any sum's
// rounding.
inline constexpr double neutral_region_e = 1e-6;

struct Counts {
  std::size_t qm = 0, boundary = 0, zone2 = 0, fitted = 0, all = 0;
};

struct Figures {
  Deviation at_points, at_sites;  // volts
  Deviation at_zone2;             // volts, at the points between the quantum region and zone 2's radius
  double total_charge = 0.0;      // e
  double dipole = 0.0;            // e Angstrom
  double ewald_bound = 0.0;       // volts
  std::size_t charges = 0;        // point charges: every centre outside the quantum region
  double charges_total = 0.0;     // e
  double nuclear_energy = 0.0;    // Hartree: the quantum nuclei in the point charges' field
};

// The fitted charge that changed most: where it is and what it was.
struct Change {
  double by = 0.0;        // e, |after - before|
  std::string ion;        // "Si (cell ion 3, site Si1)"
  double dist = 0.0;      // Angstrom from the centre
  double from = 0.0, to = 0.0;  // e
};

struct Report {
  std::string source, centre, charges;
  double remainder = 0.0;
  bool fitted = true;
  long rank = 0, constraints = 0;
  double fit_miss = 0.0;  // volts: the fit's largest miss at a site, its rounding counted in
  uint64_t seed = 0;
  // As asked (the zone-2 radius as chosen when not asked; the array's 0 when
  // not asked), then as realised: each zone's outermost whole shell.
  double qm_radius = 0.0, boundary_width = 0.0, zone2_radius = 0.0, array_radius = 0.0;
  double asked_radius = 0.0;
  double qm_shell = 0.0, boundary_shell = 0.0, zone2_shell = 0.0;
  Counts counts;
  Figures points;
  Change change;
  double madelung = 0.0;
  double qm_charge = 0.0;
  std::string basis;                     // the quantum region's, lower-cased
  std::vector<std::string> nuclei;       // how the nuclear charges were taken, for the report
  std::vector<std::string> notes, warnings;
};

// The check's points: in the quantum region's sphere, then between its
// radius and zone 2's.
struct CheckPoints {
  std::vector<Point> qm, zone2;
};

// The figures of the check from the array as read back.
Figures measure(const Crystal& c, const ReadBack& back, const CheckPoints& pts, const CrystalPotential& crystal,
                const Array& a, const Zones& z, Report& r);

// The zone-3 charge that `q` changes most from the crystal's (by 0 and no
// ion with --no-fit).
Change largest_change(const Crystal& c, const Array& a, const Zones& z, const std::vector<double>& q);
// A fit that changes a charge by more than large_change_share of the cell's
// largest |charge| has too thin a zone 3 to carry it: a warning line (without
// "warning: "), else empty. A quarter: the examples' fits change theirs by
// under 0.1 e in 2 to 4, while a zone 3 a few shells thick changes them by
// whole charges with the check still within a microvolt.
std::string change_warning(const Crystal& c, const Change& change);
inline constexpr double large_change_share = 0.25;

std::string report_text(const Report& r);
// The note: and warning: lines, also for standard error.
std::vector<std::string> report_messages(const Report& r);

}  // namespace kestrin::embed
