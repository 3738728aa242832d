// The plain enumerations: the printed box and the infinite cutoff.
#include "shell/box.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "structure/structure.h"

namespace kestrin::shell {

namespace {

// A cell component or a position over 4e9 times this could overflow a sum
// of the exact test (2^32 steps of it, four terms): past it the printed box
// of ranges 1 is searched instead.
constexpr double overflowing_size = 1e290;
// Positions enter the sums once, cell components up to 2^32 times: a
// position counts as large as a component 4e9 times smaller.
constexpr double position_scale = 4.0e9;

}  // namespace

Ended box_search(Sink& sink, const int64_t bound[3]) {
  const Structure& s = sink.s;
  sink.lig.nlig = 0;
  // A range that wrapped negative empties the box; without this the outer
  // loops would walk billions of empty rows, none of them counted as work.
  if (bound[0] < 0 || bound[1] < 0 || bound[2] < 0) return Ended::complete;
  for (int64_t i1 = -bound[0]; i1 <= bound[0]; ++i1) {
    for (int64_t i2 = -bound[1]; i2 <= bound[1]; ++i2) {
      for (int64_t i3 = -bound[2]; i3 <= bound[2]; ++i3) {
        for (int i = 1; i <= s.nat; ++i) {
          if (!sink.visit(i1, i2, i3, i)) return Ended::stopped;
        }
      }
    }
  }
  return Ended::complete;
}

int64_t box_visit_bound(int32_t nat, const int64_t bound[3]) {
  const wide most = std::numeric_limits<int64_t>::max();
  if (bound[0] < 0 || bound[1] < 0 || bound[2] < 0) return 0;  // an empty box
  wide n = nat;
  for (int k = 0; k < 3; ++k) n = std::min(most, n * (2 * wide{bound[k]} + 1));
  return static_cast<int64_t>(n);
}

int64_t infinite_cutoff_visit_bound(const Structure& s, int32_t nlig) {
  bool far = false;
  for (int i = 1; i <= s.nat && !far; ++i) {
    bool nan = false, inf = false;
    for (int j = 0; j < 3; ++j) {
      const double d = s.xyz[i][j] - s.xyz[1][j];
      nan = nan || std::isnan(d);
      inf = inf || std::isinf(d);
    }
    far = inf && !nan;
  }
  if (!far) return -1;
  constexpr int64_t unit_box = 27;  // the translations of ranges 1
  return int64_t{s.nat} * std::max(int64_t{nlig} + 1, unit_box);
}

Ended infinite_cutoff_search(const Structure& s, Sink& sink) {
  int live[max_ions];
  int n = 0;
  double big = 0;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) big = std::max(big, std::fabs(s.cell[j][i]));
  }
  for (int i = 1; i <= s.nat; ++i) {
    // With a finite cell, whether an offset is NaN does not depend on the translation.
    bool nan = false;
    for (int j = 0; j < 3; ++j) nan = nan || std::isnan(s.xyz[i][j] - s.xyz[1][j]);
    if (nan) continue;
    live[n++] = i;
    for (int j = 0; j < 3; ++j) {
      if (std::isfinite(s.xyz[i][j])) big = std::max(big, std::fabs(s.xyz[i][j]) / position_scale);
    }
  }
  if (n == 0) return Ended::complete;
  // Sums that may overflow could make every offset NaN; keep to the printed box then.
  if (!(big < overflowing_size)) {
    const int64_t one[3] = {1, 1, 1};
    return box_search(sink, one);
  }
  const int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  for (int64_t i1 = lo; i1 <= hi; ++i1) {
    for (int64_t i2 = lo; i2 <= hi; ++i2) {
      for (int64_t i3 = lo; i3 <= hi; ++i3) {
        for (int k = 0; k < n; ++k) {
          if (!sink.visit(i1, i2, i3, live[k])) return Ended::stopped;
        }
      }
    }
  }
  return Ended::complete;
}

}  // namespace kestrin::shell
