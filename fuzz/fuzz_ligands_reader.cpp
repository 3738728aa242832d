// The ligands.dat reader of kestrin-export on arbitrary bytes, and everything
// that consumes what it accepts.
//
// Input: the bytes are the file. Checked, when the reader accepts them:
//  - every position is finite, every ion index at least 1, every distance
//    NaN or finite and not negative;
//  - every format either writes or says why not, and the point-charge
//    formats that carry a count line start with the number of ligands;
//  - the quantum split at the first byte's radius is a partition of the
//    ligands in which the quantum region's farthest ligand lies more than the
//    shell tolerance nearer than the nearest point charge (no shell is cut);
//  - the check report ends with a line feed.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/error.h"
#include "cluster/shells.h"
#include "codes/formats.h"
#include "export/check.h"
#include "export/shells_report.h"
#include "report/ligands_file.h"

using namespace kestrin;
using namespace kestrin::exporter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Cluster f;
  try {
    read_ligands(text, f);
  } catch (const cli::Error&) {
    return 0;
  }
  if (f.sites.empty()) std::abort();  // the centre is always there
  for (const Site& e : f.sites) {
    for (double x : e.bohr)
      if (!std::isfinite(x)) std::abort();
    if (e.ion < 1) std::abort();
    if (!std::isnan(e.dist) && !(std::isfinite(e.dist) && e.dist >= 0)) std::abort();
  }

  ExportSet s;
  s.cluster = &f;
  bool charges_known = true;
  s.q.push_back(0.0);  // the centre's
  for (std::size_t k = 1; k < f.sites.size(); ++k) {
    s.q.push_back(f.sites[k].q);
    charges_known = charges_known && !std::isnan(f.sites[k].q);
  }
  const double r = size > 0 ? data[0] / 16.0 : 0.0;
  const QmSplit split = split_qm(f, r);
  if (split.qm.size() + split.rest.size() != f.ligands()) std::abort();
  double far_qm = -1, near_rest = INFINITY;
  for (std::size_t k : split.qm) far_qm = std::fmax(far_qm, geometric_distance(f.sites[k]));
  for (std::size_t k : split.rest) near_rest = std::fmin(near_rest, geometric_distance(f.sites[k]));
  if (!split.qm.empty() && !split.rest.empty() && !(near_rest - far_qm > shell_tolerance_ang)) std::abort();

  // Whole shells only: the nearest shells within a count never exceed it,
  // and the shells list ends every line.
  const std::size_t count = size > 1 ? data[1] : 0;
  if (nearest_shells(f, count).size() > count) std::abort();
  const std::string shell_list = shells_report(f, s.q, s.style);
  if (shell_list.empty() || shell_list.back() != '\n') std::abort();

  for (std::size_t k = 1; k < f.sites.size(); ++k) s.charges.push_back(k);
  for (std::string_view name : format_names) {
    Format fm;
    if (!format_by_name(name, fm)) std::abort();
    std::string out;
    std::string err;
    try {
      write_format(fm, s, out);
    } catch (const cli::Error& e) {
      err = e.what();
      if (err.empty()) std::abort();  // a refusal says why
    }
    if ((fm == Format::orca || fm == Format::xtb) && charges_known) {
      if (!err.empty() || out.substr(0, out.find('\n')) != std::to_string(f.ligands())) std::abort();
    }
  }

  CheckInput in;
  in.cluster = &f;
  in.q = &s.q;
  in.charges = split.rest;
  in.qm = split.qm;
  in.qm_given = true;
  const std::string report = check_report(in);
  if (report.empty() || report.back() != '\n') std::abort();
  return 0;
}
