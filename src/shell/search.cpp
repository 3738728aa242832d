// The dispatcher: which strategy searches a cell (the list in shell.h).
#include <algorithm>
#include <cmath>
#include <limits>

#include "shell/basis.h"
#include "shell/bounded.h"
#include "shell/box.h"
#include "shell/dependent.h"
#include "shell/ended.h"
#include "shell/frame.h"
#include "shell/order.h"
#include "shell/reduced_search.h"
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

// Where the dispatch stands: the strategy that produced the table so far,
// and the work as it began (its visits are those counted since).
struct Trace {
  Strategy used = Strategy::none;
  Work from;
};

// A cell with a non-finite component or reciprocal length, or without a
// frame (a zero vector, no volume): only its printed box can be searched.
bool framed(const Structure& s, const Geometry& g, real vec[3][3], Frame& f, real& cond) {
  bool finite = std::isfinite(g.len[0]) && std::isfinite(g.len[1]) && std::isfinite(g.len[2]);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) finite = finite && std::isfinite(s.cell[j][i]);
  }
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 3; ++j) vec[k][j] = s.cell[j][k];
  }
  return finite && make_frame(vec, f, cond);
}

// Whether some ion, or ion 1, lies at an infinite position: under an
// infinite cutoff it then qualifies under every translation.
bool infinitely_far(const Structure& s) {
  for (int i = 1; i <= s.nat; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (std::isinf(s.xyz[i][j]) || std::isinf(s.xyz[1][j])) return true;
    }
  }
  return false;
}

// Only a basis much nearer the shortest vectors is worth the ordering
// afterwards (the product of the lengths at least halves: same volume), or
// one whose loops cross far fewer slabs and rows of the sphere (a vector so
// long that the planes of the other two crowd together); an unchanged basis
// is neither.
bool worth_reducing(const real vec[3][3], const Frame& f, const real red[3][3], double rcut) {
  const real before = length(vec[0]) * length(vec[1]) * length(vec[2]);
  const real after = length(red[0]) * length(red[1]) * length(red[2]);
  auto rows = [&](const Frame& fr) { return (2 * rcut / fr.a1 + 1) * (2 * rcut / fr.b2 + 1); };
  real fv[3][3];
  Frame fr;
  return after <= shorter_share * before || (reduced_frame(red, fv, fr) && rows(f) > fewer_rows * rows(fr));
}

// The strategies over the reduced basis, dependent first then reduced;
// passed on when neither takes the cell.
Ended over_reduced_basis(const Structure& s, double rcut, const real vec[3][3], const Frame& f, real cond, real terms,
                         Ligands& lig, Work& work, Trace& trace) {
  int64_t u[3][3];
  lll_reduce(s.cell, rcut, u);
  real red[3][3];
  reduced_vectors(s.cell, u, red);
  const Work before_dependent = work;
  const Ended dependent = dependent_search(s, rcut, u, red, cond, terms, lig, work);
  if (dependent != Ended::passed || work.spent()) {
    trace = {Strategy::dependent, before_dependent};
    return dependent == Ended::complete ? Ended::complete : Ended::stopped;
  }
  lig.nlig = 0;
  if (!worth_reducing(vec, f, red, rcut)) return Ended::passed;
  Sink sink{s, rcut, lower_threshold(), lig, work, u};
  const Work before_reduced = work;
  const Ended reduced = Reduced(s, u, red, rcut, cond, terms, sink).run();
  if (reduced == Ended::passed) {
    lig.nlig = 0;
    return Ended::passed;
  }
  trace = {Strategy::reduced, before_reduced};
  if (reduced == Ended::complete) reorder(lig);
  return reduced;
}

// The dispatch, in the order of the list in shell.h.
Ended search(const Structure& s, double rcut, const Geometry& g, Ligands& lig, Work& work, Trace& trace) {
  lig.nlig = 0;
  Sink sink{s, rcut, lower_threshold(), lig, work};
  // No distance is both above the threshold and at most such a cutoff.
  if (!(rcut > sink.threshold) || s.nat == 0) return Ended::complete;
  real vec[3][3];
  Frame f;
  real cond;
  if (!framed(s, g, vec, f, cond)) {
    const int64_t bound[3] = {g.n[0], g.n[1], g.n[2]};
    trace.used = Strategy::box;
    return box_search(sink, bound);
  }
  if (std::isinf(rcut) && infinitely_far(s)) {
    trace.used = Strategy::infinite_cutoff;
    return infinite_cutoff_search(s, sink);
  }
  // Near the sphere the longest vector's term of an offset is bounded by the
  // other two and the distance, so no term exceeds `terms` plus that.
  real lens[3] = {length(vec[0]), length(vec[1]), length(vec[2])};
  std::sort(lens, lens + 3);
  const real terms = -lowest * (lens[0] + lens[1]);
  bool big = false;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) big = big || !(std::fabs(s.cell[j][i]) < huge_component);
  }
  Bounded bounded(s, vec, rcut, f, cond, terms, sink);
  trace = {Strategy::bounded, work};
  if (bounded.surely_overflows()) return Ended::stopped;
  if (!big && std::isfinite(rcut)) {
    const Ended r = over_reduced_basis(s, rcut, vec, f, cond, terms, lig, work, trace);
    if (r != Ended::passed) return r;
  }
  trace = {Strategy::bounded, work};
  return bounded.run();
}

}  // namespace

bool shell_search_box(const Structure& s, double rcut, const int64_t bound[3], Ligands& lig) {
  Work work{0, std::numeric_limits<int64_t>::max()};
  Sink sink{s, rcut, lower_threshold(), lig, work};
  return box_search(sink, bound) == Ended::complete;
}

SearchResult shell_search(const Structure& s, double rcut, const Geometry& g, Ligands& lig, int64_t budget) {
  Work work{0, budget};
  Trace trace{Strategy::none, work};
  const bool ok = search(s, rcut, g, lig, work, trace) == Ended::complete;
  SearchResult r;
  r.strategy = trace.used;
  r.end = ok ? SearchEnd::complete : work.spent() ? SearchEnd::too_degenerate : SearchEnd::overflow;
  r.work = work.used;
  r.nlig = lig.nlig;
  r.tests = work.tests - trace.from.tests;
  r.steps = work.steps - trace.from.steps;
  return r;
}

}  // namespace kestrin
