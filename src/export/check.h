// The embedding check: how well the point charges reproduce the crystal's
// potential at the centre.
#pragma once

#include <string>
#include <vector>

#include "cluster/cluster.h"
#include "structure/units.h"

namespace kestrin::exporter {

// 1 e Angstrom in Debye.
inline constexpr double debye_per_e_angstrom = 4.80320471;
// A difference from the Madelung potential beyond this share is large.
inline constexpr double large_difference = 0.05;
// A dipole whose field inside a uniformly polarised sphere of the array's
// radius exceeds this, in V/Angstrom, is large: it shifts the levels of a
// quantum region a few Angstrom across by some hundredths of a volt.
inline constexpr double large_dipole_field = 0.01;

// Where the crystal's own (Madelung) potential at the centre comes from: not
// known (no structure given), none (a cluster), or the Ewald sum.
enum class MadelungSource { unknown, cluster, ewald };

struct CheckInput {
  const Cluster* cluster = nullptr;
  const std::vector<double>* q = nullptr;     // charge of each site
  std::vector<std::size_t> charges;           // the sites written as point charges
  std::vector<std::size_t> qm;                // the quantum region's ligands
  bool qm_given = false;
  double qm_radius = 0.0;                     // Angstrom, when qm_given
  MadelungSource madelung_source = MadelungSource::unknown;
  double madelung = 0.0;                      // Hartree per e, when the source is ewald
  bool background = false;                    // the Ewald sum needed a neutralising background
};

// The report: one `name: value unit` line per figure in a fixed order, then
// notes and warnings, each line ended by LF.
std::string check_report(const CheckInput& in);

// Potential at the centre of the sites `which`, V: positions in Angstrom
// with kestrin's factor, then the one Coulomb sum (cluster/coulomb.h).
double potential_at_centre(const Cluster& f, const std::vector<double>& q, const std::vector<std::size_t>& which);

}  // namespace kestrin::exporter
