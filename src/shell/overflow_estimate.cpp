// The early overflow of the bounded search.
#include "shell/bounded.h"

#include <algorithm>
#include <cmath>

namespace kestrin::shell {

bool Bounded::surely_overflows() {
  // Rows counted at most: the estimate costs some 1 ms whatever the cell.
  constexpr int64_t most_rows = 4096;
  int64_t count = 0, rows = 0;
  // Zig-zag from step c: c, c + 1, c - 1, c + 2, ... while `more` finds
  // steps on either side.
  auto around = [](real centre, auto&& more) {
    if (!(std::fabs(centre) < highest)) return;
    const int64_t c = static_cast<int64_t>(std::nearbyint(centre));
    for (int64_t k = 0; k <= max32; ++k) {
      bool any = false;
      for (const int64_t x : {c + k, c - k}) {
        if (x < min32 || x > max32) continue;
        const int r = more(x);
        if (r < 0) return;
        any = any || r > 0;
        if (k == 0) break;
      }
      if (!any) return;
    }
  };
  bool done = false;
  for (int q = 0; q < nlive_ && !done; ++q) {
    const Ion& ion = ion_[live_[q]];
    const real in = reach_ - ion.err_out, out = t_ + ion.err_in;
    if (!(in > out) || !(f_.b2 > 0)) continue;
    around(-ion.p[0] / f_.a1, [&](int64_t x1) {
      if (done || ++rows > most_rows) return -1;
      sink_.work.spend(row_cost);
      const real r1 = static_cast<real>(x1), d1 = d1_of(ion, r1);
      const real w = chord(in, d1);
      if (w < 0) return 0;
      const real base2 = ion.p[1] + r1 * f_.a2;
      around(-base2 / f_.b2, [&](int64_t x2) {
        if (done || ++rows > most_rows) return -1;
        sink_.work.spend(row_cost);
        const real r2 = static_cast<real>(x2), d2 = base2 + r2 * f_.b2;
        const real w3 = chord(w, d2);
        if (w3 < 0) return 0;
        const real base3 = ion.p[2] + r1 * f_.a3 + r2 * f_.b3;
        const real lo = std::max(std::ceil((-w3 - base3) / f_.c3) + 1, lowest);
        const real hi = std::min(std::floor((w3 - base3) / f_.c3) - 1, highest);
        if (!(lo <= hi)) return 1;
        real n = hi - lo + 1;
        const real h = chord(out, length(d1, d2, 0));
        if (h >= 0) {
          const real a = std::max(std::floor((-h - base3) / f_.c3) - 1, lo), b = std::min(std::ceil((h - base3) / f_.c3) + 1, hi);
          if (a <= b) n -= b - a + 1;
        }
        count += static_cast<int64_t>(n);
        done = count > max_ligands;
        return 1;
      });
      return 1;
    });
  }
  return done;
}

}  // namespace kestrin::shell
