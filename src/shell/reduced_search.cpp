// The loops of the reduced-basis search and the rounding they allow for.
#include "shell/reduced_search.h"

#include <algorithm>
#include <cmath>

#include "shell/basis.h"
#include "shell/room.h"

namespace kestrin::shell {

namespace {

// The rounding of a reduced vector's components, summed in double-double
// from the cell's: 2^-98 of their terms (two roundings of 2^-106 each, with
// room).
constexpr real sum_rounding = 0x1p-98L;
// Room on bounds taken from a handful of real operations on their own
// size: 2^-50, far above their rounding.
constexpr real loose_share = 0x1p-50L;

}  // namespace

Reduced::Reduced(const Structure& s, const int64_t u[3][3], const real red[3][3], double rcut, real cond, real terms,
                 Sink& sink)
    : s_(s), sink_(sink), rcut_(rcut), cond_(cond), terms_(terms) {
  real fv[3][3];
  if (!reduced_frame(red, fv, f_) || !(f_.a1 > 0) || !(f_.b2 > 0)) return;
  // The inverse of u, through its cofactors (its determinant is +-1).
  wide cof[3][3];
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 3; ++j) {
      const int k1 = (k + 1) % 3, k2 = (k + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      cof[k][j] = wide{u[k1][j1]} * u[k2][j2] - wide{u[k1][j2]} * u[k2][j1];
    }
  }
  const wide det = u[0][0] * cof[0][0] + u[0][1] * cof[0][1] + u[0][2] * cof[0][2];
  if (det != 1 && det != -1) return;
  for (int l = 0; l < 3; ++l) {
    const int j = 2 - l;  // reduced vector of loop l
    len_[l] = length(fv[l]);
    for (int k = 0; k < 3; ++k) {
      uc_[l][k] = u[k][j];
      vr_[l][k] = cof[k][j] * det;
      if (vr_[l][k] >= max_inverse || vr_[l][k] <= -max_inverse) return;
    }
  }
  ready_ = true;
}

Ended Reduced::run() {
  if (!ready_) return Ended::passed;
  const bool ok = walk();
  return gave_up_ && !sink_.work.spent() ? Ended::passed : ended(ok);
}

bool Reduced::walk() {
  const real reach = std::min(static_cast<real>(rcut_), finite_reach);
  const real t = sink_.threshold;
  real vlen[3];
  for (int k = 0; k < 3; ++k) vlen[k] = length(s_.cell[0][k], s_.cell[1][k], s_.cell[2][k]);
  // The steps that keep some translation 32-bit, for each loop.
  for (int l = 0; l < 3; ++l) {
    most_[l] = 0;
    for (int k = 0; k < 3; ++k) most_[l] += std::fabs(static_cast<real>(vr_[l][k])) * -lowest;
  }
  for (int i = 1; i <= s_.nat; ++i) {
    IonOffset o;
    if (!ion_offset(s_, i, o)) continue;
    real p[3];
    for (int j = 0; j < 3; ++j) p[j] = dot(f_.e[j], o.v);
    const real off = o.off;
    const real outer = reach + o.room(reach, cond_, terms_);
    // The rounding of the reduced vectors (summed in double-double) and of
    // the frame: `per_step[l]` for each step of loop l, over the steps
    // that can reach the sphere. Each loop's share is taken slab by slab
    // and row by row, since a vector far longer than the others, or steps
    // far more than the sphere needs, round by far more; the innermost
    // share only while it stays under a quarter of a step.
    real y[3], per_step[3];
    y[0] = std::min((off + outer) / f_.a1, most_[0]) + 2;
    y[1] = std::min((off + outer + std::fabs(f_.a2) * y[0]) / f_.b2, most_[1]) + 2;
    y[2] = std::min((off + outer + std::fabs(f_.a3) * y[0] + std::fabs(f_.b3) * y[1]) / f_.c3, most_[2]) + 2;
    for (int l = 0; l < 3; ++l) {
      real terms_l = 0;
      for (int k = 0; k < 3; ++k) terms_l += std::fabs(static_cast<real>(uc_[l][k])) * vlen[k];
      per_step[l] = sum_rounding * terms_l + real_rounding * len_[l];
    }
    const bool by_row = per_step[2] < f_.c3 / 4;
    const real err = real_rounding * (off + outer) + (by_row ? 0 : y[2] * per_step[2]);
    if (!std::isfinite(err + y[0] * per_step[0] + y[1] * per_step[1] + y[2] * per_step[2])) return give_up();
    outer_ = outer + err + tiny;
    step_[0] = per_step[0];
    step_[1] = per_step[1];
    step_[2] = by_row ? per_step[2] : 0;
    inner_ = t - margin_rooms * o.room(t, cond_, terms_) - err;
    if (!ion(i, p, y)) return false;
  }
  return true;
}

bool Reduced::give_up() {
  gave_up_ = true;
  return false;
}

bool Reduced::clip(real lo, real hi, wide blo, wide bhi, int64_t& ilo, int64_t& ihi) {
  if (!(lo <= hi)) return false;
  constexpr real limit = 0x1p100L;  // far past 62 bits, well inside 128
  const wide elo = static_cast<wide>(std::clamp(std::floor(lo) - 1, -limit, limit));
  const wide ehi = static_cast<wide>(std::clamp(std::ceil(hi) + 1, -limit, limit));
  const wide a = std::max(elo, blo), b = std::min(ehi, bhi);
  if (a > b) return false;
  if (a < -max_step || b > max_step) {
    give_up();
    return false;
  }
  ilo = static_cast<int64_t>(a);
  ihi = static_cast<int64_t>(b);
  return true;
}

bool Reduced::visit(int i, int64_t y0, int64_t y1, int64_t y2) {
  // The sink takes steps in the order of the reduced vectors.
  return sink_.visit(y2, y1, y0, i);
}

bool Reduced::ion(int i, const real p[3], const real span[3]) {
  const real r = outer_ + span[0] * step_[0] + span[1] * step_[1] + span[2] * step_[2];
  wide blo, bhi;
  box_range(vr_[0], blo, bhi);
  real lo = (-r - p[0]) / f_.a1, hi = (r - p[0]) / f_.a1;
  // However the frame rounds, an outer step longer than the reach of the
  // sphere and of every 32-bit middle and inner step together never comes
  // near.
  const real beyond = (outer_ + length(p) + most_[1] * len_[1] + most_[2] * len_[2]) / len_[0];
  lo = std::max(lo, -beyond * (1 + loose_share) - 1);
  hi = std::min(hi, beyond * (1 + loose_share) + 1);
  if (!(lo <= hi)) return true;
  if (!(std::ceil(lo) <= static_cast<real>(max_step) && std::floor(hi) >= -static_cast<real>(max_step))) return give_up();
  int64_t lo0, hi0;
  if (!outer_box(p, r, lo, hi) || !clip(lo, hi, blo, bhi, lo0, hi0)) return !gave_up_;
  for (int64_t y0 = lo0; y0 <= hi0; ++y0) {
    ++sink_.work.steps;
    if (!spend(slab_cost)) return false;
    const real r0 = static_cast<real>(y0);
    const real round0 = std::fabs(r0) * step_[0];  // this slab's share of the rounding
    const real d1 = p[0] + r0 * f_.a1;
    const real w = chord(outer_ + round0 + span[1] * step_[1] + span[2] * step_[2], d1);
    const real base2 = p[1] + r0 * f_.a2;
    if (w < 0 || !slab_range(y0, foot(p, r0), w, lo, hi) || !middle_range(y0, blo, bhi)) {
      continue;
    }
    lo = std::max(lo, (-w - base2) / f_.b2);
    hi = std::min(hi, (w - base2) / f_.b2);
    int64_t lo1, hi1;
    if (!clip(lo, hi, blo, bhi, lo1, hi1)) {
      if (gave_up_) return false;
      continue;
    }
    for (int64_t y1 = lo1; y1 <= hi1; ++y1) {
      if (!row(i, p, y0, y1, d1, base2, round0, blo, bhi)) return false;
    }
  }
  return true;
}

bool Reduced::row(int i, const real p[3], int64_t y0, int64_t y1, real d1, real base2, real round0, wide blo,
                  wide bhi) {
  ++sink_.work.steps;
  if (!spend(row_cost)) return false;
  const real r0 = static_cast<real>(y0), r1 = static_cast<real>(y1);
  const real d2 = base2 + r1 * f_.b2;
  const real base3 = p[2] + r0 * f_.a3 + r1 * f_.b3;
  // This row's share, and the innermost steps' over the most the row
  // can take: twice that bound covers steps that the share itself
  // adds, each a quarter step at most.
  const real shares = round0 + std::fabs(r1) * step_[1];
  const real rounding = shares + 2 * step_[2] * ((std::fabs(base3) + outer_ + shares) / f_.c3 + 2);
  const real w3 = chord(chord(outer_ + rounding, d1), d2);
  if (w3 < 0 || !inner_range(y0, y1, blo, bhi)) return true;
  const real lo = (-w3 - base3) / f_.c3, hi = (w3 - base3) / f_.c3;
  int64_t lo2, hi2;
  if (!clip(lo, hi, blo, bhi, lo2, hi2)) return !gave_up_;
  // Leave out the run of steps surely inside the lower threshold.
  int64_t hole_lo = hi2 + 1, hole_hi = hi2;
  const real h = chord(inner_ - rounding, length(d1, d2, 0));
  // Held to the row's steps before conversion: its ends may lie far past 64 bits.
  real a, b;
  if (h > 0 && steps_within(h, base3, f_.c3, static_cast<real>(lo2), static_cast<real>(hi2), a, b)) {
    hole_lo = static_cast<int64_t>(a);
    hole_hi = static_cast<int64_t>(b);
  }
  for (int64_t y2 = lo2; y2 <= hi2; ++y2) {
    if (y2 == hole_lo) {
      y2 = hole_hi;
      continue;
    }
    const int32_t before = sink_.lig.nlig;
    if (!visit(i, y0, y1, y2)) return false;
    if (sink_.lig.nlig == before && !spend(0)) return false;  // the visit paid for it
  }
  return true;
}

}  // namespace kestrin::shell
