// The bounded search over the triangular frame of a cell (strategy
// `bounded`). Files: bounded.cpp (the loops), bounded_slab.cpp (the floors,
// margins and skips that pass over empty slabs and rows),
// overflow_estimate.cpp (the early overflow).
//
// Visits: a slab or row is visited only when it holds a step within the
// widened sphere or its start is reached after a skip, so each is bounded
// by the images found plus the skips taken; candidates are those of the
// chords. No bound in the images and the cell holds for every cell (margins
// vanish when rounding decides, and a skip may then be a single step), so
// its visits are bounded by the work budget alone.
#pragma once

#include <cstdint>
#include <limits>

#include "shell/ended.h"
#include "shell/frame.h"
#include "shell/numeric.h"
#include "shell/sink.h"
#include "structure/structure.h"

namespace kestrin::shell {

// The bounded search. Each loop runs over the steps whose candidates can
// reach the cutoff; the innermost one also leaves out the run of candidates
// surely inside the lower threshold. When a whole row or slab yields no
// ligand, every candidate in it missed both limits by some margin; moving it
// by fewer lattice steps than half that margin allows cannot make it
// qualify, so those rows or slabs are passed over at once. Without that, a
// lattice vector far shorter than the threshold would make the search walk
// all 2^32 steps of a loop.
class Bounded {
 public:
  // The search runs over the steps of the lattice vectors `vec` with frame
  // `f`; `cond` and `terms` describe the cell of the exact test (see
  // widening).
  Bounded(const Structure& s, const real vec[3][3], double rcut, const Frame& f, real cond, real terms, Sink& sink);

  // Whether more images than the table holds surely qualify, counted over
  // the slabs and rows nearest each ion first, within a budget of rows: only
  // steps well inside the cutoff and well outside the threshold count. An
  // overflow is then settled without walking the rounding shell of a vast
  // sphere, where every candidate needs its exact test.
  bool surely_overflows();

  Ended run();

 private:
  struct Ion {
    real p[3];       // offset from ion 1 in the frame
    real radius;     // the cutoff, widened
    real inner;      // the threshold, narrowed
    real err_in, err_out;
    real off, pos;   // its distance from ion 1 and the sizes of their positions
  };

  static real inf() { return std::numeric_limits<real>::infinity(); }

  real outer_gap(const Ion& ion, real dist) const;

  // How far a candidate at this distance is from qualifying (0: it may).
  real gap(const Ion& ion, real dist) const;

  // Steps of a vector of length len that a margin lets pass over.
  static int64_t skip(real margin, real len);

  // Length of u + m v + n w, rounded up past its rounding error.
  static real combination(const real* u, const real* v, const real* w, int64_t m, int64_t n);

  // A slab passed over is read through this one with its other indices moved
  // by (m, n) per step. Those indices must be 32-bit wherever a candidate
  // can lie: they stay within a band around this slab's rows that widens by
  // the rounding of m and n per step, and the skip through the shorter step
  // is halved until the band fits. The plain step a needs no such care; the
  // longer skip of the two is taken.
  int64_t slab_skip(int64_t x1, const int* ions, int n, real margin) const;

  // The same for a row passed over through b + n2 c.
  int64_t row_skip(int64_t x1, int64_t x2, const int* ions, int n, real margin) const;

  // The skip from k down, halving, whose band `fits(ion, k)` for every ion
  // given; the plain skip when no longer one does.
  template <class Fits>
  int64_t halve_until_fits(int64_t k, int64_t plain, const int* ions, int n, Fits&& fits) const {
    for (; k > plain; k /= 2) {
      bool all = true;
      for (int q = 0; q < n && all; ++q) all = fits(ion_[ions[q]], static_cast<real>(k));
      if (all) return k;
    }
    return plain;
  }

  real d1(int i, real r1) const { return d1_of(ion_[i], r1); }
  real d1_of(const Ion& ion, real r1) const { return ion.p[0] + r1 * f_.a1; }
  real d2(int i, real r1, real r2) const { return ion_[i].p[1] + r1 * f_.a2 + r2 * f_.b2; }
  real d3(int i, real r1, real r2, real r3) const { return ion_[i].p[2] + r1 * f_.a3 + r2 * f_.b3 + r3 * f_.c3; }

  // The least distance of any candidate x3 = lo..hi of row (x1, x2): that
  // of the whole step on either side of the line's nearest point, held to
  // those steps.
  real row_floor(int i, real r1, real r2, real lo = lowest, real hi = highest) const;

  // The least distance of any candidate of slab x1 in rows lo..hi: that of
  // the nearest point of the parallelogram those rows span over the 32-bit
  // steps. Where the slab reaches the sphere only through translations
  // beyond 32 bits, this is far more than the distance to its plane.
  real slab_floor(int i, real r1, real lo = lowest, real hi = highest) const;

  // The cutoff widened for the candidates of slab x1 alone. Their terms are
  // at most |x1| |a| + X2 |b| + X3 |c|, X2 and X3 the most rows and steps
  // that reach the sphere widened for every slab: where a vector is far
  // longer than the sphere and the ion's offset, the slabs near the centre
  // hold none of its terms, and its rounding must not widen them.
  real slab_radius(const Ion& ion, real r1) const;

  // One slab x1; `margin` gets the least margin of its candidates.
  bool slab(int64_t x1, const int* ions1, int c1, real& margin);

  // How many rows after x2 keep every point of their lines farther along c
  // than twice the radius from the centre, for each ion given; `margin`
  // then gets what those rows leave.
  int64_t rows_apart(int64_t x1, int64_t x2, const int* ions, int n, real& margin);

  // One row (x1, x2); `margin` gets the least margin of its candidates.
  bool row(int64_t x1, int64_t x2, const int* ions2, int c2, real& margin);

  const Frame& f_;
  Sink& sink_;
  real reach_ = 0, t_ = 0;
  real cond_, terms_;
  real len_a_ = 0, len_b_ = 0, len_c_ = 0;
  int64_t m1_ = 0, n1_ = 0, n2_ = 0;  // the shorter steps a + m1 b + n1 c and b + n2 c
  real step1_ = 0, step2_ = 0;        // and their lengths
  int nlive_ = 0;
  Ion ion_[max_ions + 1] = {};
  int live_[max_ions + 1] = {};
  int act1_[max_ions + 1] = {}, act2_[max_ions + 1] = {}, act3_[max_ions + 1] = {};
  int list2_[max_ions + 1] = {}, list3_[max_ions + 1] = {};
  Span span1_[max_ions + 1] = {}, span2_[max_ions + 1] = {}, span3_[max_ions + 1] = {};
  real rem2_[max_ions + 1] = {};
};

}  // namespace kestrin::shell
