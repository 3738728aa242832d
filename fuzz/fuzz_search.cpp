// The shell search alone on arbitrary cells, ions and cutoffs.
//
// Input: byte 0 picks the number of ions (1 to 4), then each of the 9 cell
// components, the 3 coordinates of each ion and the cutoff comes from 9
// bytes: a kind byte and 8 bytes of value. Kinds spread the values over the
// scales that matter (a usual size, tiny, huge, a whole multiple of another
// vector, a raw double). Checked:
//  - the search counts its work within the budget (the last step may pass
//    it by its own cost) and takes under a second of processor time plus a
//    share per unit counted;
//  - a second search of the same cell gives the same table and work;
//  - where every value is finite and the plain enumeration of the boxes
//    around each ion is small, the table is that enumeration's exactly;
//    for a cell whose reciprocal lengths are not finite, of its printed box;
//    but for images that only rounding brings within the cutoff, past what
//    the search follows (room.cpp).

#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "../tests/shell/reference.h"
#include "shell/shell.h"
#include "structure/structure.h"

namespace {

using kestrin::Ligands;
using kestrin::SearchResult;
using kestrin::Structure;

// Units take some 8 ns in the release build; twelve times that covers the
// instrumented build, as in the whole-run target.
constexpr double ms_per_unit = 1e-4;
constexpr long limit_ms = 1000;
// An eighth of the tool's budget keeps a spent one well inside libFuzzer's
// timeout.
constexpr int64_t budget = kestrin::search_budget / 8;
// Candidates the reference may walk for one input.
constexpr double reference_most = 2e5;

double cpu_ms() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  double raw() {
    uint64_t u = 0;
    for (int k = 0; k < 8; ++k) u = u << 8 | byte();
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
  }
  // A value of the kind the next byte names.
  double value(const double* earlier, int count) {
    const uint8_t kind = byte();
    const double x = raw();
    const double unit = std::isfinite(x) ? std::fmod(std::fabs(x), 1.0) : 0.5;  // in [0, 1)
    const double sign = std::signbit(x) ? -1 : 1;
    switch (kind % 6) {
      case 0: return sign * 12 * unit;                            // a usual size
      case 1: return 0;
      case 2: return sign * std::pow(10.0, -12 * unit);           // tiny
      case 3: return sign * std::pow(10.0, 25 * unit);            // huge
      case 4: return count > 0 ? std::round(sign * 1e6 * unit) * earlier[(kind / 6) % count] : 0;
      default: return x;                                          // raw
    }
  }
};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_search: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Reader in{data, size};
  static auto s = std::make_unique<Structure>();
  static auto a = std::make_unique<Ligands>();
  static auto b = std::make_unique<Ligands>();
  std::memset(s.get(), 0, sizeof(Structure));
  s->nat = 1 + in.byte() % 4;
  double seen[9 + 12] = {};  // the values so far, for whole multiples of them
  int count = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      s->cell[j][i] = in.value(seen, count);
      seen[count++] = s->cell[j][i];
    }
  }
  const char* symbols[] = {"Na", "Cl", "O ", "Zn"};
  for (int i = 1; i <= s->nat; ++i) {
    s->el[i][0] = symbols[i - 1][0];
    s->el[i][1] = symbols[i - 1][1];
    for (int j = 0; j < 3 && i > 1; ++j) {
      s->xyz[i][j] = in.value(seen, count);
      seen[count++] = s->xyz[i][j];
    }
    s->q[i] = 1.0;
  }
  const double rcut = std::fabs(in.value(seen, count)) + 0.5 * (in.byte() % 2);

  const kestrin::Geometry g = kestrin::lattice_geometry(s->cell, rcut);
  const double t0 = cpu_ms();
  const SearchResult r = kestrin::shell_search(*s, rcut, g, *a, budget);
  const double ms = cpu_ms() - t0;
  if (r.work > budget + kestrin::slab_cost * kestrin::max_ions + kestrin::rotation_cost * kestrin::max_ions)
    fail("the search counted past its budget");
  if (ms > static_cast<double>(limit_ms) + ms_per_unit * static_cast<double>(r.work))
    fail("the search took more time than its counted work explains");
  const SearchResult r2 = kestrin::shell_search(*s, rcut, g, *b, budget);
  if (r2.work != r.work || r2.end != r.end || r2.strategy != r.strategy || r2.nlig != r.nlig)
    fail("a second search of the cell went another way");
  if (r.end == kestrin::SearchEnd::complete &&
      std::memcmp(a->rq, b->rq, sizeof(double) * 4 * static_cast<size_t>(r.nlig + 1)) != 0)
    fail("a second search found other images");

  bool finite = std::isfinite(rcut);
  for (int k = 0; k < count; ++k) finite = finite && std::isfinite(seen[k]);
  if (!finite) return 0;
  // A cell whose reciprocal lengths are not finite (their products overflow)
  // is searched over its printed box alone; every other cell over every
  // 32-bit translation.
  const bool printed_box = !(std::isfinite(g.len[0]) && std::isfinite(g.len[1]) && std::isfinite(g.len[2]));
  const kestrin::reference::Outcome want = printed_box
                                               ? kestrin::reference::enumerate_box(*s, rcut, g.n, reference_most)
                                               : kestrin::reference::enumerate(*s, rcut, reference_most);
  if (!want.affordable || r.end == kestrin::SearchEnd::too_degenerate) return 0;
  if (!kestrin::reference::compare_up_to_rounding(want, r.end, *a, *s, rcut).empty())
    fail("the table is not the plain enumeration's");
  return 0;
}
