// Ordering of the ligand table: back into enumeration order, and by key.
#include "shell/order.h"

#include <algorithm>
#include <cstring>

namespace kestrin {

namespace shell {

namespace {

// One entry of the table, every field.
struct Entry {
  double rq[4];
  double rr;
  int32_t jnd;
  int32_t at[3];
};

Entry load(const Ligands& lig, int32_t m) {
  Entry e;
  std::memcpy(e.rq, lig.rq[m], sizeof e.rq);
  e.rr = lig.rr[m];
  e.jnd = lig.jnd[m];
  std::memcpy(e.at, lig.at[m], sizeof e.at);
  return e;
}

void store(Ligands& lig, int32_t m, const Entry& e) {
  std::memcpy(lig.rq[m], e.rq, sizeof e.rq);
  lig.rr[m] = e.rr;
  lig.jnd[m] = e.jnd;
  std::memcpy(lig.at[m], e.at, sizeof e.at);
}

}  // namespace

void reorder(Ligands& lig) {
  const int32_t n = lig.nlig;
  int32_t* p = lig.ind;  // scratch until indexx fills it
  for (int32_t m = 1; m <= n; ++m) p[m] = m;
  std::sort(p + 1, p + n + 1, [&](int32_t x, int32_t y) {
    for (int k = 0; k < 3; ++k) {
      if (lig.at[x][k] != lig.at[y][k]) return lig.at[x][k] < lig.at[y][k];
    }
    return lig.jnd[x] < lig.jnd[y];
  });
  // Entry k takes the old entry p[k], cycle by cycle, every field of it.
  for (int32_t start = 1; start <= n; ++start) {
    if (p[start] == start) continue;
    const Entry first = load(lig, start);
    int32_t j = start;
    for (;;) {
      const int32_t from = p[j];
      p[j] = j;
      if (from == start) {
        store(lig, j, first);
        break;
      }
      store(lig, j, load(lig, from));
      j = from;
    }
  }
}

}  // namespace shell

void indexx(int32_t n, const double* rr, int32_t* ind) {
  for (int32_t p = 1; p <= n; ++p) ind[p] = p;
  if (n == 0) return;
  int32_t c = n / 2 + 1;
  int32_t e = n;
  for (;;) {
    int32_t h;
    double t;
    if (c > 1) {
      --c;
      h = ind[c];
      t = rr[h];
    } else {
      h = ind[e];
      t = rr[h];
      ind[e] = ind[1];
      --e;
      if (e <= 1) {
        ind[1] = h;
        return;
      }
    }
    int32_t s = c;
    int32_t j = 2 * c;
    while (j <= e) {
      if (j < e && rr[ind[j]] <= rr[ind[j + 1]]) ++j;
      if (t <= rr[ind[j]]) {
        ind[s] = ind[j];
        s = j;
        j = 2 * j;
      } else {
        j = e + 1;
      }
    }
    ind[s] = h;
  }
}

}  // namespace kestrin
