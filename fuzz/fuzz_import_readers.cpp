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
//    the same double;
//  - for a crystal of at most max_pair_ions ions, the contact pairs within
//    pair_reach Angstrom and the merge's test at merge_tol agree with the
//    full nearest-image search of the lattice toolbox, pair by pair, up to
//    the rounding that the cell's longest vector brings, wherever that
//    search is itself sure: in cells its reduction could reduce.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "crystalio/assign.h"
#include "crystalio/crystal.h"
#include "crystalio/expand.h"
#include "crystalio/poscar.h"
#include "crystalio/writer.h"
#include "crystalio/xyz.h"
#include "lattice/images.h"
#include "structure/units.h"

using namespace kestrin::crystalio;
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

// Pairs enough for the search's full answers to stay cheap.
constexpr std::size_t max_pair_ions = 24;
constexpr double pair_reach = 3.0;  // Angstrom
constexpr double merge_tol = 0.5;   // Angstrom
// Lengths agree to this share of the cell's longest vector and of the
// positions (roundings of some 1e-16 each, many times over).
constexpr double length_room = 1e-9;
// A reduced basis of three vectors has an orthogonality defect (the product
// of their lengths over the volume) of 2 at most; far above, rounding kept
// the reduction from its steps (a vector of 1e15 Bohr beside ones of a
// few), and the full search is no reference.
constexpr double reduced_defect = 10.0;

// Checks the fast answers against Images::nearest, away from the boundaries
// where rounding may decide either way.
void check_images(const Crystal& c) {
  if (c.cluster || c.ions.size() > max_pair_ions) return;
  const kestrin::Images images(c.cell);
  if (images.flat()) return;
  const kestrin::Cell& red = images.reduced();
  if (!(kestrin::norm(red[0]) * kestrin::norm(red[1]) * kestrin::norm(red[2]) <=
        reduced_defect * std::fabs(kestrin::determinant(red))))
    return;
  double scale = 1.0;
  for (const auto& v : c.cell) scale = std::fmax(scale, kestrin::norm(v));
  for (const Ion& ion : c.ions) scale = std::fmax(scale, kestrin::norm(ion.xyz));
  const double room = length_room * scale * kestrin::bohr_to_angstrom;
  const std::vector<IonPair> pairs = pairs_within(c, pair_reach);
  const ImageWithin within(c.cell, merge_tol);
  const kestrin::Cell recip = kestrin::reciprocal(c.cell);
  std::size_t at = 0;
  for (std::size_t i = 0; i < c.ions.size(); ++i) {
    for (std::size_t j = i + 1; j < c.ions.size(); ++j) {
      const kestrin::Vec3 d = kestrin::sub(c.ions[j].xyz, c.ions[i].xyz);
      const double ref = kestrin::norm(images.nearest(d)) * kestrin::bohr_to_angstrom;
      const bool listed = at < pairs.size() && pairs[at].i == i && pairs[at].j == j;
      if (listed && !(std::fabs(pairs[at].r - ref) <= room)) fail("a contact pair's distance is not its nearest image's");
      if (!listed && ref < pair_reach - room) fail("a contact pair within reach is missing");
      if (listed && ref > pair_reach + room) fail("a contact pair beyond reach is listed");
      at += listed;
      // The merge takes fractional positions: its reference starts from the
      // image their rounded difference gives, as its own search does.
      const kestrin::Vec3 fi = kestrin::cart_to_frac(recip, c.ions[i].xyz), fj = kestrin::cart_to_frac(recip, c.ions[j].xyz);
      const double fr = kestrin::norm(images.nearest(images.rounded_frac(kestrin::sub(fj, fi)))) *
                        kestrin::bohr_to_angstrom;
      const bool close = within(fj.data(), fi.data());
      if (close && fr > merge_tol + room) fail("the merge's test takes positions farther apart than its tolerance");
      if (!close && fr < merge_tol - room) fail("the merge's test misses positions within its tolerance");
    }
  }
  if (at != pairs.size()) fail("contact pairs out of order or repeated");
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
  check_images(c);
  return 0;
}
