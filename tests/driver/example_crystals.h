// The real crystals of examples/ as built from their published lattice
// constants and site coordinates, and their images within a cutoff by brute
// force: the models that example_crystal_test.cpp checks every run against
// (included by that one file).
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kAngstromPerBohr = 0.529177;

double bohr(double angstrom) { return angstrom / kAngstromPerBohr; }

// ---------------------------------------------------------------------------
// Geometry

struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double norm(Vec a) { return std::sqrt(dot(a, a)); }

struct Ion {
  std::string sym;
  Vec pos;  // Cartesian, Bohr
};

// A crystal (or a cluster, in the tool's 100 Bohr box) with its ions in Bohr.
struct Structure {
  std::array<Vec, 3> cell;
  std::vector<Ion> ions;

  Vec cartesian(Vec f) const { return f.x * cell[0] + f.y * cell[1] + f.z * cell[2]; }
  // Reciprocal vectors without 2 pi: fractional coordinate i = dot(rec[i], r).
  std::array<Vec, 3> reciprocal() const {
    const double v = dot(cell[0], cross(cell[1], cell[2]));
    return {(1 / v) * cross(cell[1], cell[2]), (1 / v) * cross(cell[2], cell[0]),
            (1 / v) * cross(cell[0], cell[1])};
  }
  Vec fractional(Vec r) const {
    const auto rec = reciprocal();
    return {dot(rec[0], r), dot(rec[1], r), dot(rec[2], r)};
  }
  void add(const std::string& sym, Vec frac) { ions.push_back({sym, cartesian(frac)}); }
};

std::array<Vec, 3> cubic(double a) {
  return {Vec{bohr(a), 0, 0}, Vec{0, bohr(a), 0}, Vec{0, 0, bohr(a)}};
}

// True when d is a lattice vector of s (integer fractional coordinates).
bool is_lattice_vector(const Structure& s, Vec d, double tol = 1e-7) {
  const Vec f = s.fractional(d);
  for (double c : {f.x, f.y, f.z})
    if (std::fabs(c - std::round(c)) > tol) return false;
  return true;
}

// Symmetry operations in the notation of the crystallographic tables, such as
// "-y+3/4,x+1/4,z+1/4": applied to a fractional position, reduced into [0, 1).
Vec apply_operation(const std::string& op, Vec p) {
  const double in[3] = {p.x, p.y, p.z};
  double out[3] = {0, 0, 0};
  std::stringstream rows(op);
  std::string row;
  for (int i = 0; std::getline(rows, row, ','); ++i) {
    double sign = 1;
    for (std::size_t k = 0; k < row.size(); ++k) {
      const char ch = row[k];
      if (ch == '+') {
        sign = 1;
      } else if (ch == '-') {
        sign = -1;
      } else if (ch >= 'x' && ch <= 'z') {
        out[i] += sign * in[ch - 'x'];
      } else {  // a fraction n/d
        out[i] += sign * static_cast<double>(row[k] - '0') / static_cast<double>(row[k + 2] - '0');
        k += 2;
      }
    }
  }
  for (double& c : out) c -= std::floor(c);
  return {out[0], out[1], out[2]};
}

// The distinct positions that the operations (with extra centring translations)
// make of one site.
std::vector<Vec> orbit(Vec site, const std::vector<std::string>& ops, const std::vector<Vec>& centring) {
  std::vector<Vec> points;
  for (const Vec& t : centring) {
    for (const auto& op : ops) {
      for (double inversion : {1.0, -1.0}) {  // both groups are centrosymmetric at the origin
        Vec q = inversion * apply_operation(op, site) + t;
        q = {q.x - std::floor(q.x), q.y - std::floor(q.y), q.z - std::floor(q.z)};
        const bool seen = std::any_of(points.begin(), points.end(), [&](Vec r) {
          const Vec d = q - r;
          for (double c : {d.x, d.y, d.z})
            if (std::fabs(c - std::round(c)) > 1e-9) return false;
          return true;
        });
        if (!seen) points.push_back(q);
      }
    }
  }
  return points;
}

// ---------------------------------------------------------------------------
// The crystals, from their lattice constants

// Rock salt MgO, a = 4.212 A.
constexpr double kMgO = 4.212;
const std::array<Vec, 4> kFcc = {Vec{0, 0, 0}, Vec{0, 0.5, 0.5}, Vec{0.5, 0, 0.5}, Vec{0.5, 0.5, 0}};

Structure rocksalt_mgo() {
  Structure s{cubic(kMgO), {}};
  for (Vec f : kFcc) s.add("Mg", f);
  for (Vec f : kFcc) s.add("O", f + Vec{0.5, 0, 0});
  return s;
}

// Fluorite CaF2, a = 5.463 A.
constexpr double kCaF2 = 5.463;
Structure fluorite_caf2() {
  Structure s{cubic(kCaF2), {}};
  for (Vec f : kFcc) s.add("Ca", f);
  for (Vec f : kFcc) s.add("F", f + Vec{0.25, 0.25, 0.25});
  for (Vec f : kFcc) s.add("F", f + Vec{0.75, 0.75, 0.75});
  return s;
}

// Cubic perovskite SrTiO3, a = 3.905 A, with either cation as the centre ion.
constexpr double kSrTiO3 = 3.905;
Structure perovskite_srtio3(bool ti_centre) {
  Structure s{cubic(kSrTiO3), {}};
  if (ti_centre) s.add("Ti", {0.5, 0.5, 0.5});
  s.add("Sr", {0, 0, 0});
  if (!ti_centre) s.add("Ti", {0.5, 0.5, 0.5});
  s.add("O", {0.5, 0.5, 0});
  s.add("O", {0.5, 0, 0.5});
  s.add("O", {0, 0.5, 0.5});
  return s;
}

// Wurtzite ZnO, a = 3.2498 A, c = 5.2066 A, u = 0.3819.
constexpr double kZnO_a = 3.2498, kZnO_c = 5.2066, kZnO_u = 0.3819;
Structure wurtzite_zno() {
  const double a = bohr(kZnO_a), c = bohr(kZnO_c);
  Structure s{{Vec{a, 0, 0}, Vec{-a / 2, a * std::sqrt(3.0) / 2, 0}, Vec{0, 0, c}}, {}};
  s.add("Zn", {1.0 / 3, 2.0 / 3, 0});
  s.add("Zn", {2.0 / 3, 1.0 / 3, 0.5});
  s.add("O", {1.0 / 3, 2.0 / 3, kZnO_u});
  s.add("O", {2.0 / 3, 1.0 / 3, 0.5 + kZnO_u});
  return s;
}

// Rutile TiO2, a = 4.5937 A, c = 2.9587 A, O at (u, u, 0) with u = 0.30478.
constexpr double kTiO2_a = 4.5937, kTiO2_c = 2.9587, kTiO2_u = 0.30478;
Structure rutile_tio2() {
  const double u = kTiO2_u;
  Structure s{{Vec{bohr(kTiO2_a), 0, 0}, Vec{0, bohr(kTiO2_a), 0}, Vec{0, 0, bohr(kTiO2_c)}}, {}};
  s.add("Ti", {0, 0, 0});
  s.add("Ti", {0.5, 0.5, 0.5});
  s.add("O", {u, u, 0});
  s.add("O", {1 - u, 1 - u, 0});
  s.add("O", {0.5 + u, 0.5 - u, 0.5});
  s.add("O", {0.5 - u, 0.5 + u, 0.5});
  return s;
}

// Monoclinic ZrO2 (baddeleyite), P2_1/c, a = 5.1454 A, b = 5.2075 A,
// c = 5.3107 A, beta = 99.23 degrees; a along x, b along y, c in the xz plane.
Structure monoclinic_zro2() {
  const double beta = 99.23 * std::numbers::pi / 180;
  Structure s{{Vec{bohr(5.1454), 0, 0}, Vec{0, bohr(5.2075), 0},
               Vec{bohr(5.3107) * std::cos(beta), 0, bohr(5.3107) * std::sin(beta)}},
              {}};
  const std::vector<std::string> p21c = {"x,y,z", "-x,y+1/2,-z+1/2"};  // with the inversion
  const std::vector<std::pair<std::string, Vec>> sites = {
      {"Zr", {0.2754, 0.0395, 0.2083}}, {"O", {0.0700, 0.3317, 0.3447}}, {"O", {0.4496, 0.7569, 0.4792}}};
  for (const auto& [sym, site] : sites)
    for (Vec f : orbit(site, p21c, {Vec{}})) s.add(sym, f);
  return s;
}

// Garnet Y3Al5O12, Ia-3d, a = 12.000 A, O at 96h (-0.0306, 0.0512, 0.1500),
// with Ce on the 24c site (1/8, 0, 1/4) as the centre ion.
const std::vector<std::string> kIa3d = {
    "x,y,z", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z+1/2", "x+1/2,-y+1/2,-z",
    "z,x,y", "z+1/2,-x+1/2,-y", "-z+1/2,-x,y+1/2", "-z,x+1/2,-y+1/2",
    "y,z,x", "-y,z+1/2,-x+1/2", "y+1/2,-z+1/2,-x", "-y+1/2,-z,x+1/2",
    "y+3/4,x+1/4,-z+1/4", "-y+3/4,-x+3/4,-z+3/4", "y+1/4,-x+1/4,z+3/4", "-y+1/4,x+3/4,z+1/4",
    "x+3/4,z+1/4,-y+1/4", "-x+1/4,z+3/4,y+1/4", "-x+3/4,-z+3/4,-y+3/4", "x+1/4,-z+1/4,y+3/4",
    "z+3/4,y+1/4,-x+1/4", "z+1/4,-y+1/4,x+3/4", "-z+1/4,y+3/4,x+1/4", "-z+3/4,-y+3/4,-x+3/4",
};
const Vec kYagCeSite{0.125, 0, 0.25};

Structure garnet_yag_ce() {
  const std::vector<Vec> body_centring = {Vec{0, 0, 0}, Vec{0.5, 0.5, 0.5}};
  Structure s{cubic(12.000), {}};
  s.add("Ce", kYagCeSite);
  for (Vec f : orbit(kYagCeSite, kIa3d, body_centring))
    if (norm(f - kYagCeSite) > 1e-9) s.add("Y", f);
  for (Vec f : orbit({0, 0, 0}, kIa3d, body_centring)) s.add("Al", f);
  for (Vec f : orbit({0.375, 0, 0.25}, kIa3d, body_centring)) s.add("Al", f);
  for (Vec f : orbit({-0.0306, 0.0512, 0.1500}, kIa3d, body_centring)) s.add("O", f);
  return s;
}

// Ce on a Ca site of CaF2 with its 8 F and 12 Ca neighbours, as a cluster: the
// tool puts a cluster into a cubic box of 100 Bohr.
Structure cluster_ce_caf2() {
  Structure s{{Vec{100, 0, 0}, Vec{0, 100, 0}, Vec{0, 0, 100}}, {}};
  const double a = bohr(kCaF2);
  s.ions.push_back({"Ce", {0, 0, 0}});
  for (double x : {-1, 1})
    for (double y : {-1, 1})
      for (double z : {-1, 1}) s.ions.push_back({"F", (a / 4) * Vec{x, y, z}});
  for (double s1 : {-1, 1})
    for (double s2 : {-1, 1})
      for (Vec p : {Vec{s1, s2, 0}, Vec{s1, 0, s2}, Vec{0, s1, s2}}) s.ions.push_back({"Ca", (a / 2) * p});
  return s;
}

// ---------------------------------------------------------------------------
// Expectations

struct Shell {
  std::string sym;
  int count;
  double angstrom;  // the geometric distance from the centre ion
};

struct Crystal {
  std::string file;
  std::function<Structure()> build;
  bool periodic;
  std::map<std::string, double> charge;  // oxidation states, or the file's Hirshfeld values
  std::function<std::vector<Shell>()> first_shells;
};

// The images of every ion within rcut of ion 1, by brute force over a box of
// translations wide enough for any ion of the cell.
struct Image {
  std::string sym;
  int ion;  // 1-based
  Vec offset;
  double r;
};

std::vector<Image> images_within(const Structure& s, double rcut) {
  const auto rec = s.reciprocal();
  int n[3];
  for (int i = 0; i < 3; ++i) n[i] = static_cast<int>(std::ceil(rcut * norm(rec[i]))) + 2;
  std::vector<Image> found;
  const Vec centre = s.ions[0].pos;
  for (int i1 = -n[0]; i1 <= n[0]; ++i1)
    for (int i2 = -n[1]; i2 <= n[1]; ++i2)
      for (int i3 = -n[2]; i3 <= n[2]; ++i3)
        for (std::size_t j = 0; j < s.ions.size(); ++j) {
          const Vec d = s.ions[j].pos + i1 * s.cell[0] + i2 * s.cell[1] + i3 * s.cell[2] - centre;
          const double r = norm(d);
          if (r > 1e-4 && r <= rcut) found.push_back({s.ions[j].sym, static_cast<int>(j) + 1, d, r});
        }
  std::sort(found.begin(), found.end(), [](const Image& a, const Image& b) { return a.r < b.r; });
  return found;
}

// Shells of the crystal computed from its coordinates: the images nearest the
// centre ion grouped by distance (used where no closed formula is handy).
std::vector<Shell> nearest_shells(const Structure& s, double rcut_angstrom) {
  std::vector<Shell> shells;
  for (const Image& im : images_within(s, bohr(rcut_angstrom))) {
    const double d = im.r * kAngstromPerBohr;
    if (!shells.empty() && shells.back().sym == im.sym && std::fabs(shells.back().angstrom - d) < 1e-9)
      ++shells.back().count;
    else
      shells.push_back({im.sym, 1, d});
  }
  return shells;
}

std::vector<Crystal> crystals() {
  const double sq2 = std::sqrt(2.0), sq3 = std::sqrt(3.0), sq5 = std::sqrt(5.0), sq6 = std::sqrt(6.0),
               sq11 = std::sqrt(11.0);
  return {
      {"rocksalt_mgo.coord", rocksalt_mgo, true, {{"Mg", 2}, {"O", -2}},
       [=] {
         const double a = kMgO;
         return std::vector<Shell>{{"O", 6, a / 2}, {"Mg", 12, a / sq2}, {"O", 8, a * sq3 / 2}, {"Mg", 6, a},
                                   {"O", 24, a * sq5 / 2}};
       }},
      {"fluorite_caf2.coord", fluorite_caf2, true, {{"Ca", 2}, {"F", -1}},
       [=] {
         const double a = kCaF2;
         return std::vector<Shell>{{"F", 8, a * sq3 / 4}, {"Ca", 12, a / sq2}, {"F", 24, a * sq11 / 4}, {"Ca", 6, a}};
       }},
      {"perovskite_srtio3_ti.coord", [] { return perovskite_srtio3(true); }, true,
       {{"Ti", 4}, {"Sr", 2}, {"O", -2}},
       [=] {
         const double a = kSrTiO3;
         return std::vector<Shell>{{"O", 6, a / 2}, {"Sr", 8, a * sq3 / 2}, {"Ti", 6, a}, {"O", 24, a * sq5 / 2}};
       }},
      {"perovskite_srtio3_sr.coord", [] { return perovskite_srtio3(false); }, true,
       {{"Ti", 4}, {"Sr", 2}, {"O", -2}},
       [=] {
         const double a = kSrTiO3;
         return std::vector<Shell>{{"O", 12, a / sq2}, {"Ti", 8, a * sq3 / 2}, {"Sr", 6, a}, {"O", 24, a * sq6 / 2}};
       }},
      {"wurtzite_zno.coord", wurtzite_zno, true, {{"Zn", 2}, {"O", -2}},
       [] {
         const double a = kZnO_a, c = kZnO_c, u = kZnO_u;
         // Three basal O and one apical O make the tetrahedron, then the twelve
         // Zn of the hexagonal close packing (six above and below, six in plane).
         return std::vector<Shell>{{"O", 3, std::sqrt(a * a / 3 + (0.5 - u) * (0.5 - u) * c * c)},
                                   {"O", 1, u * c},
                                   {"Zn", 6, std::sqrt(a * a / 3 + c * c / 4)},
                                   {"O", 1, (1 - u) * c},
                                   {"Zn", 6, a}};
       }},
      {"rutile_tio2_hirshfeld.coord", rutile_tio2, true, {{"Ti", 0.84}, {"O", -0.42}},
       [=] {
         const double a = kTiO2_a, c = kTiO2_c, u = kTiO2_u;
         // The TiO6 octahedron: four equatorial and two apical O, then the two
         // Ti of the edge-sharing chain along c.
         return std::vector<Shell>{{"O", 4, std::sqrt(2 * (0.5 - u) * a * (0.5 - u) * a + c * c / 4)},
                                   {"O", 2, sq2 * u * a},
                                   {"Ti", 2, c}};
       }},
      {"monoclinic_zro2.coord", monoclinic_zro2, true, {{"Zr", 4}, {"O", -2}},
       [] {
         // Sevenfold Zr: the seven O distances come from the coordinates.
         return nearest_shells(monoclinic_zro2(), 2.5);
       }},
      {"garnet_yag_ce.coord", garnet_yag_ce, true, {{"Ce", 3}, {"Y", 3}, {"Al", 3}, {"O", -2}},
       [] {
         // The dodecahedral site: eight O at two distances, from the coordinates.
         return nearest_shells(garnet_yag_ce(), 2.6);
       }},
      {"cluster_ce_caf2.coord", cluster_ce_caf2, false, {{"Ce", 3}, {"Ca", 2}, {"F", -1}},
       [=] {
         const double a = kCaF2;
         return std::vector<Shell>{{"F", 8, a * sq3 / 4}, {"Ca", 12, a / sq2}};
       }},
  };
}

const Crystal& crystal(const std::string& file) {
  static const std::vector<Crystal> all = crystals();
  for (const auto& c : all)
    if (c.file == file) return c;
  throw std::runtime_error("no crystal " + file);
}

}  // namespace
