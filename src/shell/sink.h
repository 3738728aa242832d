// The exact test and the ligand table: the one place where a candidate
// becomes an image. Every strategy hands its candidates to a Sink.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "shell/numeric.h"
#include "shell/shell.h"
#include "structure/structure.h"

namespace kestrin::shell {

struct Sink {
  const Structure& s;
  double rcut;
  double threshold;
  Ligands& lig;
  Work& work;
  // When set, candidates come as steps of a reduced basis: u[k][j] is the
  // coefficient of cell vector k in reduced vector j.
  const int64_t (*u)[3] = nullptr;

  // The exact test on ion i under translation (i1, i2, i3): the offset
  // summed in the order of the plain enumeration, the distance, and the
  // entry when it qualifies. False once the table would overflow or the
  // budget is spent.
  bool visit(int64_t i1, int64_t i2, int64_t i3, int i) {
    if (!work.spend(test_cost)) return false;
    ++work.tests;
    if (u) {
      const wide y[3] = {i1, i2, i3};
      wide x[3];
      for (int k = 0; k < 3; ++k) x[k] = u[k][0] * y[0] + u[k][1] * y[1] + u[k][2] * y[2];
      // The reduced search keeps to 32-bit translations; this only guards.
      if (std::max({x[0], x[1], x[2]}) > max32 || std::min({x[0], x[1], x[2]}) < min32) return true;
      i1 = static_cast<int64_t>(x[0]);
      i2 = static_cast<int64_t>(x[1]);
      i3 = static_cast<int64_t>(x[2]);
    }
    const double f1 = static_cast<double>(i1), f2 = static_cast<double>(i2), f3 = static_cast<double>(i3);
    const double dx = (((s.xyz[i][0] + f1 * s.cell[0][0]) + f2 * s.cell[0][1]) + f3 * s.cell[0][2]) - s.xyz[1][0];
    const double dy = (((s.xyz[i][1] + f1 * s.cell[1][0]) + f2 * s.cell[1][1]) + f3 * s.cell[1][2]) - s.xyz[1][1];
    const double dz = (((s.xyz[i][2] + f1 * s.cell[2][0]) + f2 * s.cell[2][1]) + f3 * s.cell[2][2]) - s.xyz[1][2];
    const double r = std::sqrt((dx * dx + dy * dy) + dz * dz);
    if (!(r <= rcut && r > threshold)) return true;
    if (lig.nlig == max_ligands) return false;
    const int32_t m = ++lig.nlig;
    lig.rq[m][0] = dx;
    lig.rq[m][1] = dy;
    lig.rq[m][2] = dz;
    lig.rq[m][3] = s.q[i];
    lig.rr[m] = r + tie_increment(s.el[i]);
    lig.jnd[m] = i;
    lig.at[m][0] = static_cast<int32_t>(i1);
    lig.at[m][1] = static_cast<int32_t>(i2);
    lig.at[m][2] = static_cast<int32_t>(i3);
    return true;
  }
};

}  // namespace kestrin::shell
