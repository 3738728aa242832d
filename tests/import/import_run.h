// Runs kestrin-import and then kestrin on its output, the way a user chains
// them, and reads back the centre's first shell from ligands.dat.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

#ifndef KESTRIN_IMPORT_BIN
#error "KESTRIN_IMPORT_BIN must name the kestrin-import executable"
#endif

namespace kestrin::proc {

inline std::string data_path(const std::string& name) {
  return std::string(KESTRIN_SOURCE_DIR) + "/tests/import/data/" + name;
}

inline Result run_import(const fs::path& dir, const std::vector<std::string>& args, Options opt = {}) {
  opt.program = KESTRIN_IMPORT_BIN;
  return run(dir, args, opt);
}

// Distances in Angstrom agree when they round to the same 0.001.
inline constexpr double shell_room = 5e-4;

struct Shell {
  int count = 0;         // ions at the smallest distance
  std::string elements;  // their distinct symbols, in order of first appearance
  double r = 0;          // Angstrom, from the printed coordinates
  int ions = 0;          // ions in the imported file's $coor section
  std::string console;   // kestrin's standard output
};

// Counts the ion lines between "$coor" and "$end".
inline int coor_ions(const std::string& file) {
  std::istringstream in(file);
  std::string l;
  int n = 0;
  bool inside = false;
  while (std::getline(in, l)) {
    if (l.rfind("$coor", 0) == 0) {
      inside = true;
    } else if (l.rfind("$end", 0) == 0) {
      break;
    } else if (inside) {
      ++n;
    }
  }
  return n;
}

// Runs kestrin on `coord` (a file in `dir`) with the cutoff in Bohr and reads
// the point-charge block of ligands.dat: x y z (Angstrom) q element r index.
inline Shell first_shell(const TempDir& dir, const std::string& coord, const std::string& cutoff) {
  Shell s;
  s.ions = coor_ions(read_file(dir / coord));
  const Result r = run(dir.path(), {coord, cutoff});
  EXPECT_EQ(r.status, 0) << r.err;
  s.console = r.out;
  std::istringstream in(read_file(dir / "ligands.dat"));
  std::string l;
  std::getline(in, l);  // header
  std::vector<std::pair<double, std::string>> lig;
  while (std::getline(in, l) && l != "End") {
    std::istringstream w(l);
    double x, y, z, q;
    std::string el;
    w >> x >> y >> z >> q >> el;
    lig.emplace_back(std::sqrt(x * x + y * y + z * z), el);
  }
  if (lig.empty()) return s;
  s.r = lig[0].first;
  for (const auto& [d, el] : lig) s.r = std::fmin(s.r, d);
  for (const auto& [d, el] : lig) {
    if (d > s.r + shell_room) continue;
    ++s.count;
    if (s.elements.find(el) == std::string::npos) s.elements += (s.elements.empty() ? "" : " ") + el;
  }
  return s;
}

}  // namespace kestrin::proc
