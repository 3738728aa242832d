// kestrin-import's POSCAR and XYZ readers, and the writer behind them, on
// arbitrary text.
//
// Input: byte 0 picks the reader (bit 0: XYZ, else POSCAR), bit 1 passes
// --species Ti,O to the POSCAR reader, bits 2-3 give the XYZ frame (plus
// one); the rest is the file. A reader may only refuse with InputError.
// Checked on every structure it accepts:
//  - at most 500 ions, every lattice and position component finite, or the
//    finiteness check refuses it;
//  - every written line fits kestrin's 80 columns;
//  - each written position and lattice component reads back with strtod to
//    the same double.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "import/crystal.h"
#include "import/poscar.h"
#include "import/writer.h"
#include "import/xyz.h"

using namespace kestrin::import;
using kestrin::Ion;

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

// The three numbers after the first `skip` words of a written line.
void read_back(const std::string& line, int skip, double out[3]) {
  std::istringstream in(line);
  std::string w;
  for (int i = 0; i < skip; ++i) in >> w;
  for (int k = 0; k < 3; ++k) {
    if (!(in >> w)) fail("a written line lacks a number");
    out[k] = std::strtod(w.c_str(), nullptr);
  }
}

void same(const double a[3], const double b[3]) {
  if (std::memcmp(a, b, 3 * sizeof(double)) != 0) fail("a written number does not read back to the same double");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  Crystal c;
  try {
    if (mode & 1) {
      c = read_xyz(text, 1 + ((mode >> 2) & 3));
    } else {
      c = read_poscar(text, (mode & 2) ? std::vector<std::string>{"Ti", "O"} : std::vector<std::string>{});
    }
    check_finite(c);
  } catch (const InputError&) {
    return 0;
  }
  if (c.ions.size() > 500) fail("more than 500 ions accepted");
  for (const Ion& ion : c.ions) {
    if (ion.el.empty() || ion.el.size() > 2) fail("an element symbol kestrin cannot read");
  }
  const std::string out = format_kestrin(c, Header{"fuzz", "ion 1", "none"}, {});
  std::istringstream in(out);
  std::string line;
  std::size_t cell = 0, ion = 0;
  bool in_coor = false;
  while (std::getline(in, line)) {
    if (line.size() > 80) fail("a line wider than 80 columns");
    if (line == "$coor") {
      in_coor = true;
    } else if (line == "$end") {
      break;
    } else if (line == "$cell" || line[0] == '#') {
      continue;
    } else if (in_coor) {
      if (ion >= c.ions.size()) fail("more ion lines than ions");
      double x[3];
      read_back(line, 1, x);
      same(x, c.ions[ion++].xyz.data());
    } else {
      if (cell >= 3) fail("more than three lattice lines");
      double x[3];
      read_back(line, 0, x);
      same(x, c.cell[cell++].data());
    }
  }
  if (ion != c.ions.size() || cell != (c.cluster ? 0u : 3u)) fail("ions or lattice lines missing");
  return 0;
}
