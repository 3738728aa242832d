// The search over a reduced basis (strategy `reduced`). Files: reduced_search.cpp
// (the loops and their rounding), reduced_search_box.cpp (where the 32-bit box of
// translations cuts the sphere, a slab and a row).
//
// Visits: bounded by the images found (Reduced::visit_bound), past which the
// search gives up and the bounded search takes the cell.
#pragma once

#include <cstdint>

#include "shell/ended.h"
#include "shell/frame.h"
#include "shell/numeric.h"
#include "shell/sink.h"
#include "structure/structure.h"

namespace kestrin::shell {

// A coordinate of the 32-bit box as a band lo <= n . d <= hi about the
// centre (n of unit length), with room for rounding in its tests.
struct Band {
  real n[3], lo, hi, tol;
};

// The search over a reduced basis. Its steps run to 62 bits, since a far ion
// lies many short steps away, and every loop keeps to the steps that can
// still give a 32-bit translation within the cutoff:
//  - outer: the piece that the 32-bit box cuts out of the sphere, in the
//    frame of the reduced vectors, and the corners of the box;
//  - middle: the piece that the box cuts out of the slab's disk, and the
//    corners of the slab's cut through the box;
//  - innermost: the chord, and the box exactly.
// The loops run outer over the reduced vector farthest from the plane of the
// other two, innermost along the shortest. The budget of empty steps only
// guards against cells none of this was made for.
class Reduced {
 public:
  Reduced(const Structure& s, const int64_t u[3][3], const real red[3][3], double rcut, real cond, real terms,
          Sink& sink);

  // Passed on when the basis gives no usable frame, or when the search
  // gives up short of covering the sphere (unless that spent the budget).
  Ended run();

  // The most visits (slabs, rows and tests) of a search that ends here with
  // nlig images: every slab, row and test that adds no image counts one
  // step toward give_up_steps plus steps_per_image per image so far (past
  // that the search gives up), the tests that add one are nlig, and the
  // test that overflows the table is the last.
  static constexpr int64_t visit_bound(int32_t nlig) {
    return give_up_steps + (steps_per_image + 1) * int64_t{nlig} + 1;
  }

 private:
  // The inverse of u maps translations to steps; entries past 2^60 would
  // let products with 32-bit translations leave 128 bits.
  static constexpr wide max_inverse = wide{1} << 60;
  // Steps run to 62 bits: a far ion lies many short steps away, and sums of
  // three such products still fit 64 bits of room in 128.
  static constexpr wide max_step = wide{1} << 62;
  // Empty steps allowed for each image found, past give_up_steps.
  static constexpr int64_t steps_per_image = 100;

  // False on overflow of the table or when the search gives up.
  bool walk();

  bool give_up();

  // Steps without an image: past a limit that grows with the images found
  // the search gives up. Each costs `cost` units of the search's budget.
  bool spend(int64_t cost) { return sink_.work.spend(cost) && (++work_ <= give_up_steps + steps_per_image * sink_.lig.nlig || give_up()); }

  // The steps floor(lo) - 1 .. ceil(hi) + 1 within [blo, bhi]; false when
  // none. Steps past 62 bits stop the search.
  bool clip(real lo, real hi, wide blo, wide bhi, int64_t& ilo, int64_t& ihi);

  // Range of v . x over the 32-bit box.
  static void box_range(const wide* v, wide& lo, wide& hi);

  // Range of the middle step over the cut of the 32-bit box where the outer
  // step is y0, from the corners of the cut: points of the box's edges, two
  // coordinates at their limits, the third solved for exactly.
  bool middle_range(wide y0, wide& lo, wide& hi) const;

  // The innermost steps whose translations are 32-bit, exactly.
  bool inner_range(wide y0, wide y1, wide& lo, wide& hi) const;

  // Where the sphere's centre falls in slab y0: steps (s0, t0) of the middle
  // and innermost vectors, and the sizes (es, et) of the terms behind them.
  struct Foot {
    real s0, t0, es, et;
  };
  Foot foot(const real p[3], real r0) const;

  // Box coordinate k at the foot in slab y0, and the room for its rounding.
  real coordinate(int k, wide y0, const Foot& ft, real& room) const;

  // How fast box coordinate k changes per Bohr along the frame's axes, and
  // the sizes of the terms behind each rate.
  void gradient(int k, real g[3], real size[3]) const;

  // The box's bands over the frame's axes from `first` on (0: space, 1: the
  // plane of a slab), taken at the foot in slab y0, which lies `from` along
  // the outer axis from the centre, for distances up to r. Returns how many,
  // or -1 when a coordinate that does not vary there lies outside the box.
  int bands(int first, wide y0, const Foot& ft, real from, real r, Band band[3]) const;

  // Narrows the outer steps lo..hi to those whose slabs meet the piece that
  // the box cuts out of the sphere (radius r about the centre, the origin of
  // the frame); false when the piece is empty. Each coordinate of the box is
  // a band in space; the extreme points of the piece along the outer axis
  // are the sphere's own, the extremes of a band edge's disk, the ends of
  // two edges' common line within the sphere, and the corners of three
  // bands inside it. Every test leaves room for rounding, so the piece only
  // grows.
  bool outer_box(const real p[3], real r, real& lo, real& hi) const;

  // The steps of the middle vector over which the slab's disk (radius w
  // about the centre's foot) meets the 32-bit box; false when it does not.
  // In the plane of the slab, about the foot, each coordinate of the box is
  // a band; the disk and the bands cut out a convex piece, whose extreme
  // points along b are the disk's own, the points where a band's edge
  // crosses the circle, and the corners of the bands inside it. Every test
  // leaves room for rounding, so the piece only grows.
  bool slab_range(wide y0, const Foot& ft, real w, real& lo, real& hi) const;

  bool visit(int i, int64_t y0, int64_t y1, int64_t y2);

  // Ion i at p, whose steps that can reach the sphere are at most span[l]
  // either way.
  bool ion(int i, const real p[3], const real span[3]);

  // Row y1 of slab y0 for ion i: `d1` and `base2` place the slab, `round0`
  // is its share of the rounding. False to stop the search.
  bool row(int i, const real p[3], int64_t y0, int64_t y1, real d1, real base2, real round0, wide blo, wide bhi);

  const Structure& s_;
  Sink& sink_;
  double rcut_;
  real cond_, terms_;
  Frame f_{};
  real len_[3] = {};
  wide uc_[3][3] = {};  // loop l's reduced vector in cell vectors
  wide vr_[3][3] = {};  // loop l's step from a translation
  bool ready_ = false, gave_up_ = false;
  int64_t work_ = 0;
  real outer_ = 0;         // the cutoff widened, but for the rounding taken step by step
  real step_[3] = {};      // which is this much per step
  real inner_ = 0;                    // the threshold narrowed
  real most_[3] = {};                 // the most steps of each loop that keep a translation 32-bit
};

}  // namespace kestrin::shell
