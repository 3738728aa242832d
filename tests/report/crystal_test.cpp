// End-to-end runs on the real crystals of examples/. Every expectation is built
// here from the published lattice constants and site coordinates (Wyckoff
// positions and symmetry operations), never from the tool's own output: the
// first coordination shells, the full set of images within the cutoff found by
// brute force over lattice translations, the charges, the cell's neutrality.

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

// ---------------------------------------------------------------------------
// The structure file as the tool reads it

std::string example_path(const std::string& file) { return std::string(KESTRIN_SOURCE_DIR) + "/examples/" + file; }

std::vector<std::string> read_lines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Structure read_example(const std::string& file) {
  const auto lines = read_lines(example_path(file));
  Structure s{{Vec{100, 0, 0}, Vec{0, 100, 0}, Vec{0, 0, 100}}, {}};
  std::size_t k = 0;
  while (k < lines.size() && lines[k].rfind("$cell", 0) != 0 && lines[k].rfind("$coor", 0) != 0) ++k;
  if (k < lines.size() && lines[k].rfind("$cell", 0) == 0) {
    for (int i = 0; i < 3; ++i) {
      std::istringstream v(lines[k + 1 + i].substr(2));  // columns 1-2 are not read
      v >> s.cell[i].x >> s.cell[i].y >> s.cell[i].z;
    }
    k += 4;
    while (k < lines.size() && lines[k].rfind("$coor", 0) != 0) ++k;
  }
  for (++k; k < lines.size() && lines[k].rfind("$end", 0) != 0; ++k) {
    std::istringstream v(lines[k]);
    Ion ion;
    if (v >> ion.sym >> ion.pos.x >> ion.pos.y >> ion.pos.z) s.ions.push_back(ion);
  }
  return s;
}

// ---------------------------------------------------------------------------
// Running the tool and reading ligands.dat

struct Ligand {
  // point-charge block
  Vec angstrom;
  double q = 0;
  std::string sym;
  double distance_angstrom = 0;
  int rank = 0;
  // $coordinates block
  std::string coord_sym;
  Vec offset;  // Bohr
  double distance_bohr = 0;
  // feff block
  Vec feff_angstrom;
  std::string feff_sym;
  double feff_distance = 0;
  int ion = 0;
};

struct ToolRun {
  int status = -1;
  std::string out, err;
  std::vector<std::string> report;
  std::string header;
  std::string centre_line;
  std::vector<Ligand> ligands;
  std::string parse_error;  // empty when ligands.dat had the expected layout
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

double field(const std::string& line, std::size_t col, std::size_t width) {
  if (line.size() < col - 1 + width) return NAN;
  const std::string text = line.substr(col - 1, width);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return end == text.c_str() ? NAN : v;
}

std::string text_field(const std::string& line, std::size_t col, std::size_t width) {
  if (line.size() < col - 1 + width) return "";
  std::string t = line.substr(col - 1, width);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

void parse_report(ToolRun& run) {
  const auto& L = run.report;
  std::size_t k = 0;
  auto fail = [&](const std::string& why) {
    run.parse_error = why + " at line " + std::to_string(k + 1);
  };
  if (L.empty()) return fail("empty ligands.dat");
  run.header = L[k++];
  for (; k < L.size() && L[k] != "End"; ++k) {
    if (L[k].size() != 63) return fail("point-charge line of length " + std::to_string(L[k].size()));
    Ligand g;
    g.angstrom = {field(L[k], 1, 12), field(L[k], 13, 12), field(L[k], 25, 12)};
    g.q = field(L[k], 37, 9);
    g.sym = text_field(L[k], 48, 2);
    g.distance_angstrom = field(L[k], 50, 9);
    g.rank = static_cast<int>(field(L[k], 59, 5));
    run.ligands.push_back(g);
  }
  if (k + 2 >= L.size() || L[k + 1] != "$coordinates") return fail("no $coordinates block");
  k += 2;
  run.centre_line = L[k++];
  for (Ligand& g : run.ligands) {
    if (k >= L.size() || L[k].size() != 79) return fail("short $coordinates block");
    g.coord_sym = text_field(L[k], 1, 2);
    g.offset = {field(L[k], 11, 20), field(L[k], 31, 20), field(L[k], 51, 20)};
    g.distance_bohr = field(L[k], 71, 9);
    ++k;
  }
  if (k + 1 >= L.size() || L[k] != "$end" || L[k + 1] != "feff input") return fail("no feff block");
  k += 2;
  for (Ligand& g : run.ligands) {
    if (k >= L.size() || L[k].size() != 58) return fail("short feff block");
    g.feff_angstrom = {field(L[k], 1, 12), field(L[k], 13, 12), field(L[k], 25, 12)};
    g.feff_sym = text_field(L[k], 41, 2);
    g.feff_distance = field(L[k], 43, 12);
    g.ion = static_cast<int>(field(L[k], 55, 4));
    ++k;
  }
  if (k != L.size()) return fail("lines after the feff block");
}

// Runs the tool on a copy of the example in a fresh directory.
ToolRun run_example(const std::string& file, const std::string& cutoff) {
  ToolRun run;
  std::string tmpl = (fs::temp_directory_path() / "kestrin_crystal_XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) return run;
  const fs::path dir = tmpl;
  fs::copy_file(example_path(file), dir / file);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open("stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::string prog = "kestrin", a1 = file, a2 = cutoff;
    char* argv[] = {prog.data(), a1.data(), a2.data(), nullptr};
    execv(KESTRIN_BIN, argv);
    _exit(127);
  }
  int wstatus = 0;
  if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  run.out = slurp(dir / "stdout");
  run.err = slurp(dir / "stderr");
  if (fs::exists(dir / "ligands.dat")) {
    run.report = read_lines(dir / "ligands.dat");
    parse_report(run);
  } else {
    run.parse_error = "no ligands.dat";
  }
  fs::remove_all(dir);
  return run;
}

// ---------------------------------------------------------------------------
// The runs: each example with a cutoff (Bohr) wide enough to reach an image of
// every ion of the cell, so that all charges show in the report.

struct Case {
  std::string file;
  std::string cutoff;
};

void PrintTo(const Case& c, std::ostream* os) { *os << "kestrin " << c.file << " " << c.cutoff; }

const Case kCases[] = {
    {"rocksalt_mgo.coord", "8"},  // the README's first command
    {"rocksalt_mgo.coord", "16"},
    {"fluorite_caf2.coord", "14"},
    {"perovskite_srtio3_ti.coord", "12"},
    {"perovskite_srtio3_sr.coord", "12"},
    {"wurtzite_zno.coord", "12"},
    {"rutile_tio2_hirshfeld.coord", "12"},
    {"monoclinic_zro2.coord", "12"},
    {"garnet_yag_ce.coord", "23"},
    {"cluster_ce_caf2.coord", "8"},
    {"cluster_ce_caf2.coord", "95"},  // reaches the images of the 100 Bohr box
};

class ExampleCrystal : public ::testing::TestWithParam<Case> {
 protected:
  const Crystal& xtal() const { return crystal(GetParam().file); }
  double rcut() const { return std::strtod(GetParam().cutoff.c_str(), nullptr); }

  // One run per case, shared by the tests of that case.
  const ToolRun& result() const {
    static std::map<std::string, ToolRun> runs;
    const std::string key = GetParam().file + " " + GetParam().cutoff;
    auto it = runs.find(key);
    if (it == runs.end()) it = runs.emplace(key, run_example(GetParam().file, GetParam().cutoff)).first;
    return it->second;
  }
};

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.file.substr(0, info.param.file.find('.')) + "_" + info.param.cutoff;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// The example file holds the structure built here from its lattice constants:
// the same cell, the same centre ion, and the same ions up to lattice vectors.
TEST_P(ExampleCrystal, FileHoldsTheCrystallographicStructure) {
  const Structure want = xtal().build();
  const Structure got = read_example(GetParam().file);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(norm(got.cell[i] - want.cell[i]), 0.0, 1e-8) << "lattice vector " << i + 1;
  }
  ASSERT_EQ(got.ions.size(), want.ions.size());
  EXPECT_EQ(got.ions[0].sym, want.ions[0].sym) << "centre ion";
  EXPECT_NEAR(norm(got.ions[0].pos - want.ions[0].pos), 0.0, 1e-8) << "centre ion";
  std::vector<bool> used(want.ions.size(), false);
  for (std::size_t i = 0; i < got.ions.size(); ++i) {
    bool matched = false;
    for (std::size_t j = 0; j < want.ions.size() && !matched; ++j) {
      if (used[j] || want.ions[j].sym != got.ions[i].sym) continue;
      const Vec d = got.ions[i].pos - want.ions[j].pos;
      if (xtal().periodic ? is_lattice_vector(want, d) : norm(d) < 1e-8) used[j] = matched = true;
    }
    EXPECT_TRUE(matched) << "ion " << i + 1 << " " << got.ions[i].sym << " is not a site of the crystal";
  }
}

// The run ends normally and the report has its three blocks.
TEST_P(ExampleCrystal, RunCompletesWithTheThreeBlocks) {
  const ToolRun& run = result();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.parse_error, "") << run.out;
  const std::string centre = read_example(GetParam().file).ions[0].sym;
  const std::string centre2 = centre.size() == 1 ? centre + " " : centre;
  ASSERT_GE(run.header.size(), 14u);
  EXPECT_EQ(run.header.substr(run.header.size() - 14), "radius from " + centre2);
  EXPECT_EQ(run.centre_line.substr(0, 2), centre2);
  if (!xtal().periodic) {
    EXPECT_NE(run.out.find("Warning, no cell vectors: cluster data are given in "), std::string::npos);
  }
}

// The first coordination shells around the centre ion, in order, with the
// counts and radii of crystallography.
TEST_P(ExampleCrystal, FirstShellsAroundTheCentreIon) {
  const ToolRun& run = result();
  ASSERT_EQ(run.parse_error, "") << run.out << run.err;
  std::size_t k = 0;
  for (const Shell& shell : xtal().first_shells()) {
    if (shell.angstrom > rcut() * kAngstromPerBohr) break;
    SCOPED_TRACE(::testing::Message() << shell.count << " " << shell.sym << " at " << shell.angstrom << " A");
    ASSERT_LE(k + shell.count, run.ligands.size());
    for (int n = 0; n < shell.count; ++n, ++k) {
      const Ligand& g = run.ligands[k];
      EXPECT_EQ(g.sym, shell.sym) << "rank " << k + 1;
      EXPECT_NEAR(norm(g.offset) * kAngstromPerBohr, shell.angstrom, 1e-6) << "rank " << k + 1;
      EXPECT_NEAR(g.distance_angstrom, shell.angstrom, 1e-3) << "rank " << k + 1;
    }
  }
  EXPECT_GT(k, 0u);
}

// Every image within the cutoff, counted here by brute force over lattice
// translations, appears exactly once, under the right ion, in distance order;
// the three blocks describe the same ligands.
TEST_P(ExampleCrystal, EveryImageWithinTheCutoffOnce) {
  const ToolRun& run = result();
  ASSERT_EQ(run.parse_error, "") << run.out << run.err;
  const Structure s = xtal().build();
  const Structure file = read_example(GetParam().file);
  const auto want = images_within(s, rcut());
  for (const Image& im : images_within(s, rcut() + 1e-5))
    ASSERT_GT(std::fabs(im.r - rcut()), 1e-6) << "an image lies on the cutoff; pick another";
  ASSERT_EQ(run.ligands.size(), want.size());

  std::vector<bool> used(want.size(), false);
  double last_key = 0;
  for (std::size_t k = 0; k < run.ligands.size(); ++k) {
    const Ligand& g = run.ligands[k];
    SCOPED_TRACE(::testing::Message() << "rank " << k + 1 << " " << g.sym);
    EXPECT_EQ(g.rank, static_cast<int>(k) + 1);
    // Same ligand in all three blocks.
    EXPECT_EQ(g.coord_sym, g.sym);
    EXPECT_EQ(g.feff_sym, g.sym);
    EXPECT_NEAR(norm(g.angstrom - kAngstromPerBohr * g.offset), 0.0, 2e-6);
    EXPECT_NEAR(norm(g.feff_angstrom - g.angstrom), 0.0, 1e-9);
    // The printed distance is the key: the geometric one plus a small positive increment.
    const double r = norm(g.offset);
    EXPECT_GE(g.feff_distance - kAngstromPerBohr * r, -1e-6);
    EXPECT_LE(g.feff_distance - kAngstromPerBohr * r, kAngstromPerBohr * 0.00026 + 1e-6);
    EXPECT_NEAR(g.distance_bohr, r, 0.005 + 0.00026);
    EXPECT_GE(g.feff_distance, last_key);
    last_key = g.feff_distance;
    // The offset is the named ion's position moved by a lattice vector.
    ASSERT_GE(g.ion, 1);
    ASSERT_LE(g.ion, static_cast<int>(file.ions.size()));
    EXPECT_EQ(file.ions[g.ion - 1].sym, g.sym);
    EXPECT_TRUE(is_lattice_vector(s, file.ions[0].pos + g.offset - file.ions[g.ion - 1].pos, 1e-8));
    // And it is one of the images found here, not found twice.
    bool matched = false;
    for (std::size_t j = 0; j < want.size() && !matched; ++j)
      if (!used[j] && want[j].sym == g.sym && norm(want[j].offset - g.offset) < 1e-6) used[j] = matched = true;
    EXPECT_TRUE(matched) << "offset " << g.offset.x << " " << g.offset.y << " " << g.offset.z;
  }
  // Images at one geometric distance come in the alphabetical order of their
  // first letter.
  for (std::size_t k = 1; k < run.ligands.size(); ++k) {
    const Ligand &a = run.ligands[k - 1], &b = run.ligands[k];
    if (std::fabs(norm(a.offset) - norm(b.offset)) < 1e-8) {
      EXPECT_LE(a.sym[0], b.sym[0]) << "ranks " << k << " and " << k + 1;
    }
  }
}

// Every ion carries the charge of its oxidation state (or of the file's
// Hirshfeld block), and the charges of the cell add up to zero.
TEST_P(ExampleCrystal, ChargesAndNeutralCell) {
  const ToolRun& run = result();
  ASSERT_EQ(run.parse_error, "") << run.out << run.err;
  const auto& charge = xtal().charge;
  const Structure file = read_example(GetParam().file);

  double cell_sum = 0;
  for (const Ion& ion : file.ions) cell_sum += charge.at(ion.sym);
  if (xtal().periodic) {
    EXPECT_NEAR(cell_sum, 0.0, 1e-9) << "the crystal itself is not neutral";
  }

  std::map<int, double> by_ion;
  for (const Ligand& g : run.ligands) {
    EXPECT_NEAR(g.q, charge.at(g.sym), 5e-4) << g.sym << " at rank " << g.rank;
    by_ion[g.ion] = g.q;
  }
  if (xtal().periodic) {
    ASSERT_EQ(by_ion.size(), file.ions.size()) << "some ion of the cell has no image within the cutoff";
    double sum = 0;
    for (const auto& [ion, q] : by_ion) sum += q;
    EXPECT_NEAR(sum, 0.0, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleCrystal, ::testing::ValuesIn(kCases), case_name);

// The README's first command: MgO with 8 Bohr reaches four shells, 32 ions.
TEST(ExampleCrystals, ReadmeCommandReachesFourShellsOfMgO) {
  const ToolRun run = run_example("rocksalt_mgo.coord", "8");
  ASSERT_EQ(run.parse_error, "") << run.out << run.err;
  EXPECT_EQ(run.ligands.size(), 6u + 12u + 8u + 6u);
  EXPECT_NE(run.out.find("ck_E "), std::string::npos);
  EXPECT_EQ(run.out.find("a wild guess"), std::string::npos) << "MgO needs no guessed charges";
}

// Charges the tool had to infer: the neutralising share goes to the ions
// without a formal charge, and the Hirshfeld block replaces formal charges.
TEST(ExampleCrystals, ChargeLinesOnTheConsole) {
  const ToolRun guessed = run_example("garnet_yag_ce.coord", "6");
  EXPECT_NE(guessed.out.find("a wild guess for the charges is used\n please edit ligands.dat file if necessary\n"),
            std::string::npos)
      << guessed.out;
  const ToolRun hirshfeld = run_example("rutile_tio2_hirshfeld.coord", "6");
  EXPECT_NE(hirshfeld.out.find("Hirshfeld charges Ti    0.840\n"), std::string::npos) << hirshfeld.out;
  EXPECT_EQ(hirshfeld.out.find("ck_E "), std::string::npos);
}

// The space-group tables used above make the right numbers of sites, and the
// garnet's cation polyhedra have the textbook bond lengths.
TEST(ExampleCrystals, GarnetSitesFromTheSpaceGroup) {
  const std::vector<Vec> centring = {Vec{0, 0, 0}, Vec{0.5, 0.5, 0.5}};
  EXPECT_EQ(orbit({0.125, 0, 0.25}, kIa3d, centring).size(), 24u);
  EXPECT_EQ(orbit({0, 0, 0}, kIa3d, centring).size(), 16u);
  EXPECT_EQ(orbit({0.375, 0, 0.25}, kIa3d, centring).size(), 24u);
  EXPECT_EQ(orbit({-0.0306, 0.0512, 0.1500}, kIa3d, centring).size(), 96u);
  const Structure s = garnet_yag_ce();
  ASSERT_EQ(s.ions.size(), 160u);
  const auto shells = nearest_shells(s, 2.6);
  ASSERT_EQ(shells.size(), 2u);
  EXPECT_EQ(shells[0].sym, "O");
  EXPECT_EQ(shells[0].count, 4);
  EXPECT_NEAR(shells[0].angstrom, 2.30, 0.01);
  EXPECT_EQ(shells[1].sym, "O");
  EXPECT_EQ(shells[1].count, 4);
  EXPECT_NEAR(shells[1].angstrom, 2.43, 0.01);
  EXPECT_EQ(monoclinic_zro2().ions.size(), 12u);
  const auto zr = nearest_shells(monoclinic_zro2(), 2.5);
  int coordination = 0;
  for (const Shell& sh : zr) coordination += sh.sym == "O" ? sh.count : 0;
  EXPECT_EQ(coordination, 7);
}

}  // namespace
