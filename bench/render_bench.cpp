// Field rendering and ion-line parsing, the two inner loops of a run.
//
// render_real must stay at least twice as fast as snprintf("%.22e") of the
// same value: that conversion alone is what the exact rendering starts from,
// so a fast road that does not beat it by a wide margin is not worth having.
// Compare the "per_value" columns of BM_render_real/* and BM_snprintf_e22.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "textio/line_reader.h"
#include "textio/field_render.h"
#include "textio/record_writer.h"

namespace {

// Deterministic on every platform, unlike the standard distributions.
struct SplitMix {
  uint64_t s;
  uint64_t next() {
    uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }  // [0, 1)
  double sign() { return (next() & 1) ? -1.0 : 1.0; }
};

// What a run renders: coordinates and offsets in Bohr and Angstrom, distances,
// charges, rounding noise around zero, and the odd huge value that overflows.
std::vector<double> make_values() {
  constexpr std::size_t count = 4096;
  std::vector<double> v;
  v.reserve(count);
  SplitMix g{20240611};
  while (v.size() < count) {
    const uint64_t kind = g.next() % 10;
    double x;
    if (kind < 4) {
      x = (g.unit() * 2.0 - 1.0) * 60.0;  // offset component
    } else if (kind < 5) {
      x = 0.529177 * ((g.unit() * 2.0 - 1.0) * 60.0);  // the same in Angstrom
    } else if (kind < 7) {
      x = g.unit() * 120.0;  // distance key
    } else if (kind < 8) {
      x = g.sign() * std::round(g.unit() * 300000.0) / 100000.0;  // charge
    } else {
      x = g.sign() * std::pow(10.0, -15.0 + 21.0 * g.unit());  // 1e-15 .. 1e6
    }
    v.push_back(x);
  }
  // Values a lattice really produces, exact zeros of both signs among them.
  const double fixed[] = {0.0, -0.0, 2.0, -2.0, 1.0, -1.0, 5.3292187680, -5.3292187680,
                          2.8201, 1e-15, -1e-15, 0.0625, -0.0004, 999999.9995};
  for (std::size_t i = 0; i < std::size(fixed); ++i) v[i * 97 % count] = fixed[i];
  return v;
}

const std::vector<double>& values() {
  static const std::vector<double> v = make_values();
  return v;
}

// The fast road is worthless if it disagrees with the exact one; refuse to
// time it in that case.
bool agrees_with_exact(benchmark::State& state, int w, int d) {
  std::string fast, exact;
  for (double x : values()) {
    fast.clear();
    exact.clear();
    kestrin::render_real(fast, x, w, d);
    kestrin::render_real_exact(exact, x, w, d);
    if (fast != exact) {
      char msg[160];
      std::snprintf(msg, sizeof msg, "render_real(%.17g) f%d.%d gave |%s|, exact |%s|", x, w, d,
                    fast.c_str(), exact.c_str());
      state.SkipWithError(msg);
      return false;
    }
  }
  return true;
}

void set_per_value(benchmark::State& state, std::size_t n) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
  state.counters["per_value"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_render_real(benchmark::State& state, int w, int d) {
  kestrin::set_sign_zero(true);
  if (!agrees_with_exact(state, w, d)) return;
  const auto& v = values();
  std::string out;
  out.reserve(v.size() * static_cast<std::size_t>(w));
  for (auto _ : state) {
    out.clear();
    for (double x : v) kestrin::render_real(out, x, w, d);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  set_per_value(state, v.size());
}

void BM_render_real_exact(benchmark::State& state, int w, int d) {
  kestrin::set_sign_zero(true);
  const auto& v = values();
  std::string out;
  out.reserve(v.size() * static_cast<std::size_t>(w));
  for (auto _ : state) {
    out.clear();
    for (double x : v) kestrin::render_real_exact(out, x, w, d);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  set_per_value(state, v.size());
}

// The yardstick: the 23 significant digits the exact rendering is defined by.
void BM_snprintf_e22(benchmark::State& state) {
  const auto& v = values();
  char buf[64];
  for (auto _ : state) {
    for (double x : v) {
      int n = std::snprintf(buf, sizeof buf, "%.22e", x);
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(buf);
    }
  }
  set_per_value(state, v.size());
}

BENCHMARK_CAPTURE(BM_render_real, f9.3, 9, 3);
BENCHMARK_CAPTURE(BM_render_real, f12.6, 12, 6);
BENCHMARK_CAPTURE(BM_render_real, f20.10, 20, 10);
BENCHMARK_CAPTURE(BM_render_real, f8.2, 8, 2);
BENCHMARK(BM_snprintf_e22);
BENCHMARK_CAPTURE(BM_render_real_exact, f9.3, 9, 3);
BENCHMARK_CAPTURE(BM_render_real_exact, f12.6, 12, 6);
BENCHMARK_CAPTURE(BM_render_real_exact, f20.10, 20, 10);
BENCHMARK_CAPTURE(BM_render_real_exact, f8.2, 8, 2);

// Ion lines as a structure file carries them: symbol, then x, y, z in Bohr,
// blank padded to the full 80 columns that read_line hands over.
struct IonLines {
  std::vector<std::array<char, kestrin::line_width>> lines;
  std::vector<double> xyz;  // expected values, three per line
};

IonLines make_ion_lines() {
  static const char* const symbols[] = {"O", "Mg", "Na", "Cl", "Sr", "Ti", "Zn", "F"};
  IonLines r;
  SplitMix g{77};
  constexpr int count = 256;
  r.lines.resize(count);
  for (int i = 0; i < count; ++i) {
    double c[3];
    for (double& x : c) x = (g.unit() * 2.0 - 1.0) * 40.0;
    if (i % 7 == 0) c[i % 3] = 0.0;
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, "%-2s%18.10f%17.10f%17.10f", symbols[i % 8], c[0], c[1], c[2]);
    auto& line = r.lines[static_cast<std::size_t>(i)];
    std::memset(line.data(), ' ', line.size());
    std::memcpy(line.data(), buf, static_cast<std::size_t>(n));
    // What the file says, read back the way any correct reader must.
    char* p = buf + 2;
    for (int k = 0; k < 3; ++k) r.xyz.push_back(std::strtod(p, &p));
  }
  // The line quoted in the file-format notes, verbatim.
  const char* sample = "O       3.0703337447     1.7726580140     4.9198094399";
  std::memset(r.lines[0].data(), ' ', kestrin::line_width);
  std::memcpy(r.lines[0].data(), sample, std::strlen(sample));
  r.xyz[0] = 3.0703337447;
  r.xyz[1] = 1.7726580140;
  r.xyz[2] = 4.9198094399;
  return r;
}

void BM_parse_ion_line(benchmark::State& state) {
  static const IonLines data = make_ion_lines();
  char el[2];
  double x = 0, y = 0, z = 0;
  const kestrin::Target targets[] = {kestrin::Target::of_text(el, 2), kestrin::Target::of_real(&x),
                                     kestrin::Target::of_real(&y), kestrin::Target::of_real(&z)};
  int32_t status = 0;
  // Check every line once: a fast wrong parse is no result.
  for (std::size_t i = 0; i < data.lines.size(); ++i) {
    std::string_view text(data.lines[i].data(), kestrin::line_width);
    auto o = kestrin::parse_values(text, 1, kestrin::line_width, targets, 82, kestrin::handle_status, &status);
    if (o != kestrin::Outcome::ok || x != data.xyz[3 * i] || y != data.xyz[3 * i + 1] ||
        z != data.xyz[3 * i + 2]) {
      char msg[200];
      std::snprintf(msg, sizeof msg, "line %zu |%.54s| parsed to %.17g %.17g %.17g (outcome %d)", i,
                    data.lines[i].data(), x, y, z, static_cast<int>(o));
      state.SkipWithError(msg);
      return;
    }
  }
  for (auto _ : state) {
    for (const auto& line : data.lines) {
      auto o = kestrin::parse_values(std::string_view(line.data(), kestrin::line_width), 1,
                                     kestrin::line_width, targets, 82, kestrin::handle_status, &status);
      benchmark::DoNotOptimize(o);
      benchmark::DoNotOptimize(x);
      benchmark::DoNotOptimize(y);
      benchmark::DoNotOptimize(z);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * data.lines.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.lines.size() * kestrin::line_width));
  state.counters["per_line"] = benchmark::Counter(static_cast<double>(data.lines.size()),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_parse_ion_line);

}  // namespace
