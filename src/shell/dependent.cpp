// The search of cells with whole-number dependent vectors.
#include "shell/dependent.h"

#include <algorithm>
#include <cmath>

#include "shell/order.h"
#include "shell/basis.h"
#include "shell/room.h"
#include "shell/sink.h"
#include "structure/structure.h"

namespace kestrin::shell {

namespace {

// The two vectors left must span a plane: the second must stand clear of
// the first's line by more than this share of its length.
constexpr real flat_share = 1e-12;

}  // namespace

Ended dependent_search(const Structure& s, double rcut, const int64_t u[3][3], const real red[3][3], real cond, real terms,
                  Ligands& lig, Work& work) {
  int k = -1, rest[2], nr = 0;
  for (int j = 0; j < 3; ++j) {
    if (red[j][0] == 0 && red[j][1] == 0 && red[j][2] == 0) {
      k = j;
    } else if (nr < 2) {
      rest[nr++] = j;
    }
  }
  if (k < 0 || nr != 2) return Ended::passed;
  // The plane's frame: e along ri; rj = (along, h) in it; n across it.
  const real *ri = red[rest[0]], *rj = red[rest[1]];
  const real li = length(ri), along = dot(ri, rj) / li;
  real e[3], q[3], n[3];
  for (int m = 0; m < 3; ++m) e[m] = ri[m] / li;
  for (int m = 0; m < 3; ++m) q[m] = rj[m] - along * e[m];
  const real h = length(q);
  if (!(h > flat_share * length(rj))) return Ended::passed;
  for (int m = 0; m < 3; ++m) q[m] /= h;
  cross(e, q, n);
  const wide kernel[3] = {u[0][k], u[1][k], u[2][k]};
  Sink sink{s, rcut, lower_threshold(), lig, work};
  const real t = lower_threshold();
  int64_t sure = 0, walked = 0;  // recurrences of images surely within the cutoff; steps walked
  for (int i = 1; i <= s.nat; ++i) {
    IonOffset o;
    if (!ion_offset(s, i, o)) continue;
    const real* v = o.v;
    const real reach = rcut + o.room(rcut, cond, terms) + real_rounding * (o.off + rcut);
    const real across = dot(n, v);
    const real rho = std::sqrt(std::max(real(0), (reach - std::fabs(across)) * (reach + std::fabs(across))));
    if (!(std::fabs(across) <= reach)) continue;
    // The ion's place in the plane, negated: the point the images gather about.
    const real p1 = -dot(e, v), p2 = -dot(q, v);
    const real jlo = std::ceil((p2 - rho) / h), jhi = std::floor((p2 + rho) / h);
    if (!(jhi - jlo < static_cast<real>(give_up_steps)) || !(std::fabs(jlo) < highest && std::fabs(jhi) < highest)) return Ended::passed;
    for (real yj = jlo; yj <= jhi; ++yj) {
      const real dj = yj * h - p2, w = std::sqrt(std::max(real(0), (rho - std::fabs(dj)) * (rho + std::fabs(dj))));
      const real ilo = std::ceil((p1 - yj * along - w) / li), ihi = std::floor((p1 - yj * along + w) / li);
      if (!(ihi - ilo < static_cast<real>(give_up_steps)) || !(std::fabs(ilo) < highest && std::fabs(ihi) < highest)) return Ended::passed;
      for (real yi = ilo; yi <= ihi; ++yi) {
        if (++walked > give_up_steps) return Ended::passed;
        ++sink.work.steps;
        if (!sink.work.spend()) return Ended::stopped;
        real d[3];
        for (int m = 0; m < 3; ++m) d[m] = v[m] + yi * ri[m] + yj * rj[m];
        const real dist = length(d);
        if (!(dist <= reach) || dist < t / 2) continue;
        // Its recurrences x0 + c u_k within the 32-bit translations.
        wide x0[3], lo, hi;
        for (int c = 0; c < 3; ++c) {
          x0[c] = static_cast<wide>(yi) * u[c][rest[0]] + static_cast<wide>(yj) * u[c][rest[1]];
        }
        if (!box_steps(x0, kernel, lo, hi)) continue;
        if (dist <= rcut - 2 * (reach - rcut) && dist > 2 * t) {
          sure += static_cast<int64_t>(std::min(hi - lo + 1, wide{max_ligands + 1}));
          if (sure > max_ligands) return Ended::stopped;
        }
        for (wide c = lo; c <= hi; ++c) {
          int64_t x[3];
          for (int m = 0; m < 3; ++m) x[m] = static_cast<int64_t>(x0[m] + c * u[m][k]);
          if (!sink.visit(x[0], x[1], x[2], i)) return Ended::stopped;
          if (++walked > give_up_steps) return Ended::passed;
        }
      }
    }
  }
  reorder(lig);
  return Ended::complete;
}

}  // namespace kestrin::shell
