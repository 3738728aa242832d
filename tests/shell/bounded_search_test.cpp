// The bounded search against plain enumerations of a box, on many random
// cells, ions and cutoffs (fixed seeds). Within one cell of ion 1 the box of
// the printed ranges already holds every image within the cutoff, so the two
// must agree bit for bit: the same entries, in the same order, with the same
// keys, and the same overflow. Farther ions need a wider box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>

#include "shell/shell.h"
#include "shell_support.h"

namespace kestrin {
namespace {

using shell_test::Rng;
using shell_test::Vec;

enum class Shape { general, skewed, left_handed, thin, nearly_degenerate, one_short, grid, hexagonal, count };

const char* shape_name(Shape k) {
  switch (k) {
    case Shape::general: return "general";
    case Shape::skewed: return "skewed";
    case Shape::left_handed: return "left-handed";
    case Shape::thin: return "thin";
    case Shape::nearly_degenerate: return "nearly degenerate";
    case Shape::one_short: return "one vector 1000x shorter";
    case Shape::grid: return "orthorhombic grid";
    case Shape::hexagonal: return "hexagonal";
    case Shape::count: break;
  }
  return "?";
}

Vec random_vec(Rng& rng, double scale) {
  return {rng.uniform(-scale, scale), rng.uniform(-scale, scale), rng.uniform(-scale, scale)};
}

double triple(const Vec& a, const Vec& b, const Vec& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

double norm(const Vec& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A general cell whose volume is not tiny against its edges.
void well_shaped(Rng& rng, Vec v[3]) {
  do {
    const double scale = rng.uniform(2.5, 12.0);
    for (int i = 0; i < 3; ++i) v[i] = random_vec(rng, scale);
  } while (std::abs(triple(v[0], v[1], v[2])) < 0.2 * norm(v[0]) * norm(v[1]) * norm(v[2]));
}

void make_cell(Rng& rng, Shape shape, Vec v[3]) {
  switch (shape) {
    case Shape::general:
      well_shaped(rng, v);
      break;
    case Shape::skewed: {
      const double s = rng.uniform(3.0, 10.0);
      v[0] = {s, 0, 0};
      v[1] = {rng.uniform(-3, 3) * s, rng.uniform(0.3, 1.5) * s, 0};
      v[2] = {rng.uniform(-3, 3) * s, rng.uniform(-3, 3) * s, rng.uniform(0.3, 1.5) * s};
      break;
    }
    case Shape::left_handed:
      well_shaped(rng, v);
      if (triple(v[0], v[1], v[2]) > 0) {
        if (rng.chance(0.5)) {
          std::swap(v[0], v[1]);
        } else {
          for (double& x : v[rng.below(3)]) x = -x;
        }
      }
      break;
    case Shape::thin:
      well_shaped(rng, v);
      for (double& x : v[rng.below(3)]) x *= rng.uniform(0.02, 0.1);
      break;
    case Shape::nearly_degenerate: {
      well_shaped(rng, v);
      // Off the plane of a and b by 0.1 % to 5 % of an edge.
      const Vec e = random_vec(rng, std::exp(rng.uniform(std::log(1e-3), std::log(5e-2))) * norm(v[0]));
      const double u = rng.uniform(-1.5, 1.5), w = rng.uniform(-1.5, 1.5);
      for (int j = 0; j < 3; ++j) v[2][j] = u * v[0][j] + w * v[1][j] + e[j];
      break;
    }
    case Shape::one_short:
      well_shaped(rng, v);
      for (double& x : v[rng.below(3)]) x *= 1e-3;
      break;
    case Shape::grid: {
      const double edges[] = {3.0, 4.0, 5.0, 6.0, 7.5, 7.8, 8.0};
      v[0] = {edges[rng.below(7)], 0, 0};
      v[1] = {0, rng.chance(0.5) ? v[0][0] : edges[rng.below(7)], 0};
      v[2] = {0, 0, rng.chance(0.5) ? v[0][0] : edges[rng.below(7)]};
      if (rng.chance(0.3)) std::swap(v[0], v[2]);  // left-handed
      break;
    }
    case Shape::hexagonal: {
      const double a = rng.uniform(3.0, 7.0);
      v[0] = {a, 0, 0};
      v[1] = {-0.5 * a, a * std::sqrt(3.0) / 2.0, 0};
      v[2] = {0, 0, a * rng.uniform(1.2, 1.8)};
      break;
    }
    case Shape::count:
      break;
  }
}

const char* const symbols[] = {"O ", "F ", "Mg", "Na", "Cl", "Zn", "Ti", "Sr", "Y ", "Ce", "Al", "o ", "1 ", "  "};

// Places ion 1 anywhere and ion i at ion 1 plus frac_i in cell coordinates.
// Returns the largest |frac| per axis.
Vec place_ions(Rng& rng, Structure& s, bool on_grid, double reach, double centre_offset) {
  s.nat = 1 + rng.below(20);
  Vec extent{0, 0, 0};
  const Vec f1{rng.uniform(-0.5, 1.5), rng.uniform(-0.5, 1.5), rng.uniform(-0.5, 1.5)};
  for (int32_t i = 1; i <= s.nat; ++i) {
    const char* el = symbols[rng.below(sizeof symbols / sizeof symbols[0])];
    s.el[i][0] = el[0];
    s.el[i][1] = el[1];
    s.q[i] = rng.uniform(-3, 3);
    Vec f{0, 0, 0};
    if (i > 1) {
      for (double& x : f) x = on_grid ? 0.25 * (rng.below(9) - 4) * reach : rng.uniform(-reach, reach);
      if (rng.chance(0.05)) f = {0, 0, 0};  // on top of the centre
      if (rng.chance(0.1)) f[rng.below(3)] = rng.chance(0.5) ? reach : -reach;
    }
    for (int k = 0; k < 3; ++k) extent[k] = std::max(extent[k], std::abs(f[k]));
    for (int j = 0; j < 3; ++j) {
      const double base = (f1[0] * s.cell[j][0] + f1[1] * s.cell[j][1]) + f1[2] * s.cell[j][2] + centre_offset;
      if (i == 1) {
        s.xyz[i][j] = base;
      } else {
        s.xyz[i][j] = s.xyz[1][j] + ((f[0] * s.cell[j][0] + f[1] * s.cell[j][1]) + f[2] * s.cell[j][2]);
      }
    }
  }
  // Sometimes two ions share a place, so that their images tie exactly.
  if (s.nat > 2 && rng.chance(0.2)) {
    const int32_t a = 2 + rng.below(s.nat - 1), b = 2 + rng.below(s.nat - 1);
    for (int j = 0; j < 3; ++j) s.xyz[a][j] = s.xyz[b][j];
  }
  return extent;
}

// The distance of one image by the documented arithmetic, to aim the cutoff
// exactly at it.
double image_distance(const Structure& s, int32_t i, int i1, int i2, int i3) {
  double d[3];
  return shell_test::image_offset(s, i, i1, i2, i3, d);
}

double pick_cutoff(Rng& rng, const Structure& s) {
  const double volume = std::abs(triple({s.cell[0][0], s.cell[1][0], s.cell[2][0]},
                                        {s.cell[0][1], s.cell[1][1], s.cell[2][1]},
                                        {s.cell[0][2], s.cell[1][2], s.cell[2][2]}));
  const double u = rng.unit();
  if (u < 0.08) {
    const double odd[] = {0.0, -1.0, 1e-4, 5e-5, 0.5};
    return odd[rng.below(5)];
  }
  if (u < 0.3) {
    // Exactly the distance of some image: the r <= rcut boundary.
    for (int tries = 0; tries < 10; ++tries) {
      const double r = image_distance(s, 1 + rng.below(s.nat), rng.below(5) - 2, rng.below(5) - 2, rng.below(5) - 2);
      if (r > 1e-3 && std::isfinite(r)) return r;
    }
  }
  // Aim at an expected count; a quarter of the cases around the capacity.
  const double target = u < 0.55 ? rng.uniform(35000, 120000) : std::exp(rng.uniform(std::log(0.3), std::log(30000.0)));
  return std::cbrt(3.0 * target * volume / (4.0 * std::numbers::pi * s.nat));
}

// Candidates visited by a box enumeration (before any overflow).
double box_size(const int64_t bound[3], int32_t nat) {
  double n = nat;
  for (int k = 0; k < 3; ++k) n *= static_cast<double>(std::max<int64_t>(2 * bound[k] + 1, 0));
  return n;
}

constexpr double box_budget = 1.5e6;

class BoundedSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    s_ = shell_test::new_structure();
    bounded_ = shell_test::new_ligands();
    oracle_ = shell_test::new_ligands();
  }

  // Runs both searches; records a failure with the whole input on mismatch.
  void compare(const char* label, double rcut, const int64_t bound[3]) {
    const Geometry g = lattice_geometry(s_->cell, rcut);
    const bool ok_a = shell_search(*s_, rcut, g, *bounded_).end == SearchEnd::complete;
    const bool ok_b = shell_search_box(*s_, rcut, bound, *oracle_);
    ok_ += ok_b ? 1 : 0;
    overflows_ += ok_b ? 0 : 1;
    const std::string diff = shell_test::first_difference(*s_, ok_a, *bounded_, "bounded", ok_b, *oracle_, "box");
    if (!diff.empty() && ++failures_ <= 3) {
      ADD_FAILURE() << label << " case, ranges " << g.n[0] << " " << g.n[1] << " " << g.n[2] << ", box bound "
                    << bound[0] << " " << bound[1] << " " << bound[2] << "\n  "
                    << shell_test::describe_input(*s_, rcut) << "  " << diff;
    }
  }

  // The printed ranges as the box bound, the cutoff lowered until the box
  // fits the budget.
  void printed_box(double& rcut, int64_t bound[3]) const {
    for (;;) {
      const Geometry g = lattice_geometry(s_->cell, rcut);
      for (int k = 0; k < 3; ++k) bound[k] = g.n[k];
      if (box_size(bound, s_->nat) <= box_budget) return;
      rcut *= 0.8;
    }
  }

  void TearDown() override {
    EXPECT_EQ(failures_, 0) << "cases that differ";
    // The draws must exercise both outcomes (where they can).
    EXPECT_GT(ok_, 0);
    if (need_overflow_) {
      EXPECT_GT(overflows_, 0);
    }
  }

  std::unique_ptr<Structure> s_;
  std::unique_ptr<Ligands> bounded_;
  std::unique_ptr<Ligands> oracle_;
  int failures_ = 0;
  int ok_ = 0;
  int overflows_ = 0;
  bool need_overflow_ = true;
};

TEST_F(BoundedSearch, SameAsPrintedBoxWithinOneCell) {
  Rng rng(0x5eed0001);
  for (int t = 0; t < 320; ++t) {
    const Shape shape = static_cast<Shape>(t % static_cast<int>(Shape::count));
    Vec v[3];
    make_cell(rng, shape, v);
    shell_test::set_cell(s_->cell, v[0], v[1], v[2]);
    const bool exact = shape == Shape::grid || shape == Shape::hexagonal;
    place_ions(rng, *s_, exact, 1.0, rng.chance(0.3) ? rng.uniform(-500, 500) : 0.0);
    double rcut = pick_cutoff(rng, *s_);
    int64_t bound[3];
    printed_box(rcut, bound);
    const std::string label = std::string(shape_name(shape)) + " #" + std::to_string(t);
    compare(label.c_str(), rcut, bound);
  }
}

// Ions several cells away from ion 1, as files with unwrapped coordinates
// have them: the printed box misses images, so the oracle is a box widened by
// the reach of the ions (and two cells to spare).
TEST_F(BoundedSearch, EveryImageOfFarIons) {
  Rng rng(0x5eed0002);
  for (int t = 0; t < 160; ++t) {
    const Shape shape = static_cast<Shape>(t % static_cast<int>(Shape::count));
    Vec v[3];
    make_cell(rng, shape, v);
    shell_test::set_cell(s_->cell, v[0], v[1], v[2]);
    const double reach = rng.chance(0.2) ? rng.uniform(8.0, 20.0) : rng.uniform(1.5, 6.0);
    const bool exact = shape == Shape::grid || shape == Shape::hexagonal;
    const Vec extent = place_ions(rng, *s_, exact, reach, rng.uniform(-2000, 2000));
    double rcut = pick_cutoff(rng, *s_);
    int64_t bound[3];
    for (;;) {
      const Geometry g = lattice_geometry(s_->cell, rcut);
      for (int k = 0; k < 3; ++k)
        bound[k] = std::max<int64_t>(g.n[k], 1) + static_cast<int64_t>(std::ceil(extent[k])) + 2;
      if (box_size(bound, s_->nat) <= 2 * box_budget) break;
      rcut *= 0.8;
    }
    const std::string label = std::string(shape_name(shape)) + " far #" + std::to_string(t);
    compare(label.c_str(), rcut, bound);
  }
}

// b nearly along a long c: the rows of a slab lie close together across c
// and far apart along it, so which of them come near the centre follows the
// rotation of b along c rather than their margins.
TEST_F(BoundedSearch, ThinRowsSameAsPrintedBox) {
  Rng rng(0x5eed0003);
  need_overflow_ = false;  // the box these cells need holds too few images
  for (int t = 0; t < 160; ++t) {
    const Vec d = random_vec(rng, 1.0);
    const double ld = norm(d);
    Vec c, b, e;
    const double gamma = std::exp(rng.uniform(std::log(30.0), std::log(3000.0)));
    const Vec side = random_vec(rng, 1.0);
    for (int j = 0; j < 3; ++j) c[j] = gamma * d[j] / ld;
    // e: a unit vector across c
    const double along = (side[0] * d[0] + side[1] * d[1] + side[2] * d[2]) / (ld * ld);
    for (int j = 0; j < 3; ++j) e[j] = side[j] - along * d[j];
    const double le = norm(e);
    const double beta = rng.uniform(1.0, 4.0), lean = std::exp(rng.uniform(std::log(1e-4), std::log(1e-2)));
    for (int j = 0; j < 3; ++j) b[j] = beta * (d[j] / ld + lean * e[j] / le);
    const Vec a = random_vec(rng, rng.uniform(3.0, 10.0));
    if (std::abs(triple(a, b, c)) < 1e-6 * norm(a) * norm(b) * norm(c)) continue;
    shell_test::set_cell(s_->cell, a, b, c);
    place_ions(rng, *s_, false, 1.0, rng.chance(0.3) ? rng.uniform(-500, 500) : 0.0);
    double rcut = rng.uniform(0.05, gamma / 10);
    int64_t bound[3];
    printed_box(rcut, bound);
    const std::string label = "thin rows #" + std::to_string(t);
    compare(label.c_str(), rcut, bound);
  }
}

}  // namespace
}  // namespace kestrin
