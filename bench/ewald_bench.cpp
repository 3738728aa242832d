// The Ewald sum on the largest cell kestrin reads: 500 ions.
//
// Target: under a second for the potential at one ion (the embedding check
// runs one sum). The cell is rock salt's two-ion primitive cell taken
// 5 x 5 x 10 times, with the ions moved off their sites by up to 0.05 Bohr
// so that no symmetry shortens the sums.
#include <benchmark/benchmark.h>

#include <vector>

#include "ewald/ewald.h"

namespace {

void BM_ewald_500_ions(benchmark::State& state) {
  const double L = 7.9595296092;  // MgO
  const int n[3] = {5, 5, 10};
  const kestrin::Vec3 prim[3] = {{0, L / 2, L / 2}, {L / 2, 0, L / 2}, {L / 2, L / 2, 0}};
  std::array<kestrin::Vec3, 3> cell;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) cell[i][k] = n[i] * prim[i][k];
  std::vector<kestrin::Vec3> pos;
  std::vector<double> q;
  unsigned seed = 12345;
  auto jitter = [&] {
    seed = seed * 1103515245u + 12345u;  // fixed sequence on every platform
    return 0.1 * (static_cast<double>((seed >> 8) & 0xffff) / 65535.0 - 0.5);
  };
  for (int a = 0; a < n[0]; ++a)
    for (int b = 0; b < n[1]; ++b)
      for (int c = 0; c < n[2]; ++c)
        for (int s = 0; s < 2; ++s) {
          kestrin::Vec3 p;
          for (int k = 0; k < 3; ++k) p[k] = a * prim[0][k] + b * prim[1][k] + c * prim[2][k] + s * L / 2;
          if (!pos.empty())
            for (double& x : p) x += jitter();
          pos.push_back(p);
          q.push_back(s == 0 ? 2.0 : -2.0);
        }
  int64_t terms = 0;
  for (auto _ : state) {
    const kestrin::EwaldResult r = kestrin::ewald_potential(cell, pos, q, 0);
    terms = r.terms;
    benchmark::DoNotOptimize(r.potential);
  }
  state.counters["ions"] = static_cast<double>(pos.size());
  state.counters["terms"] = static_cast<double>(terms);
}
BENCHMARK(BM_ewald_500_ions)->Unit(benchmark::kMillisecond);

}  // namespace
