// The dispatcher: which strategy searches a cell (the list in shell.h).
#include <algorithm>
#include <cmath>
#include <limits>

#include "shell/box.h"
#include "shell/bounded.h"
#include "shell/dependent.h"
#include "shell/frame.h"
#include "shell/order.h"
#include "shell/reduce.h"
#include "shell/reduced.h"
#include "shell/shell.h"
#include "shell/sink.h"
#include "structure/structure.h"

namespace kestrin {

using namespace shell;

namespace {

// A cell component past this could overflow the sums of the reduced
// vectors; such cells go to the bounded search alone.
constexpr double huge_component = 1e290;
// A reduced basis is taken when the product of its lengths is at most this
// share of the cell's (the volume is the same, so the basis is much nearer
// orthogonal), or when its loops cross this many times fewer slabs and rows
// of the sphere: worth the reordering afterwards either way.
constexpr real shorter_share = 0.5;
constexpr real fewer_rows = 4;

// The dispatch; `used` gets the strategy that produced the table, `from`
// the work as that strategy began (its visits are those counted since).
bool search(const Structure& s, double rcut, const Geometry& g, Ligands& lig, Work& work, Strategy& used,
            Work& from) {
  lig.nlig = 0;
  Sink sink{s, rcut, lower_threshold(), lig, work};
  // No distance is both above the threshold and at most such a cutoff.
  if (!(rcut > sink.threshold) || s.nat == 0) return true;
  bool finite = std::isfinite(g.len[0]) && std::isfinite(g.len[1]) && std::isfinite(g.len[2]);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) finite = finite && std::isfinite(s.cell[j][i]);
  }
  real vec[3][3];
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 3; ++j) vec[k][j] = s.cell[j][k];
  }
  Frame f;
  real cond;
  if (!finite || !make_frame(vec, f, cond)) {
    // A cell without volume: only the box of the printed ranges is searched.
    const int64_t bound[3] = {g.n[0], g.n[1], g.n[2]};
    used = Strategy::box;
    return box_search(sink, bound);
  }
  if (std::isinf(rcut)) {
    // An ion at an infinite position qualifies under every translation.
    for (int i = 1; i <= s.nat; ++i) {
      for (int j = 0; j < 3; ++j) {
        if (std::isinf(s.xyz[i][j]) || std::isinf(s.xyz[1][j])) {
          used = Strategy::infinite_cutoff;
          return infinite_cutoff_search(s, sink);
        }
      }
    }
  }
  // Near the sphere the longest vector's term of an offset is bounded by the
  // other two and the distance, so no term exceeds `terms` plus that.
  real lens[3] = {length(vec[0]), length(vec[1]), length(vec[2])};
  std::sort(lens, lens + 3);
  const real terms = -lowest * (lens[0] + lens[1]);
  int64_t u[3][3];
  bool big = false;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) big = big || !(std::fabs(s.cell[j][i]) < huge_component);
  }
  Bounded bounded(s, vec, rcut, f, cond, terms, sink);
  used = Strategy::bounded;
  from = work;
  if (bounded.surely_overflows()) return false;
  if (!big && std::isfinite(rcut)) {
    reduce_basis(s.cell, rcut, u);
    real red[3][3];
    reduced_vectors(s.cell, u, red);
    const Work before_kernel = work;
    const int kernel = kernel_search(s, rcut, u, red, cond, terms, lig, work);
    if (kernel >= 0 || work.spent()) {
      used = Strategy::dependent;
      from = before_kernel;
      return kernel == 1;
    }
    lig.nlig = 0;
    // Only a basis much nearer the shortest vectors is worth the ordering
    // afterwards (the product of the lengths at least halves: same volume),
    // or one whose loops cross far fewer slabs and rows of the sphere (a
    // vector so long that the planes of the other two crowd together); an
    // unchanged basis is neither.
    const real before = length(vec[0]) * length(vec[1]) * length(vec[2]);
    const real after = length(red[0]) * length(red[1]) * length(red[2]);
    auto rows = [&](const Frame& fr) { return (2 * rcut / fr.a1 + 1) * (2 * rcut / fr.b2 + 1); };
    real fv[3][3];
    Frame fr;
    if (after <= shorter_share * before || (reduced_frame(red, fv, fr) && rows(f) > fewer_rows * rows(fr))) {
      Sink reduced{s, rcut, sink.threshold, lig, work, u};
      const Work before_reduced = work;
      Reduced over(s, u, red, rcut, cond, terms, reduced);
      if (over.ready()) {
        const bool ok = over.run();
        if (!over.gave_up() || work.spent()) {
          used = Strategy::reduced;
          from = before_reduced;
          if (ok) reorder(lig);
          return ok;
        }
        lig.nlig = 0;
      }
    }
  }
  used = Strategy::bounded;
  from = work;
  return bounded.run();
}

}  // namespace

bool shell_search_box(const Structure& s, double rcut, const int64_t bound[3], Ligands& lig) {
  Work work{0, std::numeric_limits<int64_t>::max()};
  Sink sink{s, rcut, lower_threshold(), lig, work};
  return box_search(sink, bound);
}

SearchResult shell_search(const Structure& s, double rcut, const Geometry& g, Ligands& lig, int64_t budget) {
  Work work{0, budget};
  SearchResult r;
  Work from = work;
  const bool ok = search(s, rcut, g, lig, work, r.strategy, from);
  r.end = ok ? SearchEnd::complete : work.spent() ? SearchEnd::too_degenerate : SearchEnd::overflow;
  r.work = work.used;
  r.nlig = lig.nlig;
  r.tests = work.tests - from.tests;
  r.steps = work.steps - from.steps;
  return r;
}

}  // namespace kestrin
