// Sheared cells: a plain cell whose vectors were replaced by combinations
// with large whole coefficients, so the search must go over a reduced basis,
// with an ion that only translations near the 32-bit limits bring near.
// Every number is a whole number small enough for the arithmetic to be exact,
// so the reference can work in the plain cell: it takes a window of plain
// steps t around each ion, maps each to the cell's own translation
// x = U^-1 t exactly, keeps the 32-bit ones and orders them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "shell/shell_support.h"
#include "structure/structure.h"

namespace kestrin {
namespace {

__extension__ typedef __int128 wide;
using Mat = std::array<std::array<int64_t, 3>, 3>;

Mat product(const Mat& a, const Mat& b) {
  Mat c{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    }
  }
  return c;
}

int64_t largest(const Mat& m) {
  int64_t big = 0;
  for (const auto& row : m) {
    for (const int64_t x : row) big = std::max(big, x < 0 ? -x : x);
  }
  return big;
}

// A matrix of determinant 1 with entries near `size`, built from shears.
Mat unimodular(shell_test::Rng& rng, int64_t size) {
  for (;;) {
    Mat u{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    while (largest(u) < size) {
      Mat e{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      const int i = rng.below(3), j = (i + 1 + rng.below(2)) % 3;
      e[i][j] = rng.below(61) - 30;
      u = product(u, e);
    }
    if (largest(u) < 4 * size) return u;
  }
}

// The inverse of a matrix of determinant 1, through its cofactors.
Mat inverse(const Mat& u) {
  Mat v{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      v[j][i] = u[i1][j1] * u[i2][j2] - u[i1][j2] * u[i2][j1];
    }
  }
  return v;
}

struct Image {
  std::array<int64_t, 3> x;
  int32_t ion;
  bool operator<(const Image& o) const { return x != o.x ? x < o.x : ion < o.ion; }
};

TEST(ShearedLattice, FarIonNearThe32BitLimitsSameAsThePlainCell) {
  shell_test::Rng rng(0x5eed0005);
  auto s = shell_test::new_structure();
  auto got = shell_test::new_ligands();
  auto want = shell_test::new_ligands();
  constexpr int64_t lo32 = std::numeric_limits<int32_t>::min(), hi32 = std::numeric_limits<int32_t>::max();
  int clipped = 0;
  for (int t = 0; t < 24; ++t) {
    // The plain cell: sides 6 to 8 with small leans, so a window of
    // rcut / 4 + 2 steps each way holds the sphere.
    Mat p{};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) p[i][j] = i == j ? 6 + rng.below(3) : rng.below(3) - 1;
    }
    const Mat u = unimodular(rng, int64_t{1} << (8 + rng.below(7)));
    const Mat v = inverse(u);
    const Mat cell = product(p, u);  // entries below 2^19: sums of their 32-bit multiples stay exact
    ASSERT_LT(largest(cell), int64_t{1} << 19);
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) s->cell[j][k] = static_cast<double>(cell[j][k]);
    }
    // Ion 1 and a few near ions; the last ion sits where x_far, a
    // translation near the 32-bit limits, takes it back near ion 1.
    s->nat = 0;
    const std::array<int64_t, 3> c1{rng.below(7), rng.below(7), rng.below(7)};
    const char* names[] = {"Na", "Cl", "O ", "F "};
    shell_test::add_ion(*s, "Mg", c1[0], c1[1], c1[2], 2.0);
    for (int i = 0; i < 1 + rng.below(3); ++i) {
      shell_test::add_ion(*s, names[rng.below(4)], rng.below(9), rng.below(9), rng.below(9), rng.uniform(-2, 2));
    }
    std::array<int64_t, 3> x_far;
    for (int k = 0; k < 3; ++k) {
      const int64_t edge = rng.chance(0.5) ? hi32 : lo32;
      x_far[k] = rng.chance(0.7) ? edge - (edge > 0 ? 1 : -1) * rng.below(3) : rng.below(2001) - 1000;
    }
    std::array<int64_t, 3> far{};
    for (int j = 0; j < 3; ++j) {
      far[j] = c1[j] + rng.below(5) - 2;
      for (int k = 0; k < 3; ++k) far[j] -= cell[j][k] * x_far[k];
    }
    shell_test::add_ion(*s, "Cl", far[0], far[1], far[2], -1.0);
    const double rcut = rng.uniform(5.0, 14.0);

    std::vector<Image> images;
    // Near ions lie within 16 Bohr of ion 1, and no plain step is shorter
    // than 3.5 Bohr.
    const int64_t window = static_cast<int64_t>(rcut / 3.5) + 7;
    for (int32_t i = 1; i <= s->nat; ++i) {
      // The plain steps that bring ion i back near ion 1: none for the near
      // ions, U x_far for the far one.
      std::array<wide, 3> t0{};
      if (i == s->nat) {
        for (int k = 0; k < 3; ++k) t0[k] = wide{u[k][0]} * x_far[0] + wide{u[k][1]} * x_far[1] + wide{u[k][2]} * x_far[2];
      }
      for (int64_t a = -window; a <= window; ++a) {
        for (int64_t b = -window; b <= window; ++b) {
          for (int64_t c = -window; c <= window; ++c) {
            const wide tt[3] = {t0[0] + a, t0[1] + b, t0[2] + c};
            std::array<int64_t, 3> x;
            bool inside = true;
            for (int k = 0; k < 3; ++k) {
              const wide xk = v[k][0] * tt[0] + v[k][1] * tt[1] + v[k][2] * tt[2];
              inside = inside && xk >= lo32 && xk <= hi32;
              x[k] = inside ? static_cast<int64_t>(xk) : 0;
            }
            double off[3];
            if (!inside) {
              ++clipped;
              continue;
            }
            const double r = shell_test::image_offset(*s, i, x[0], x[1], x[2], off);
            if (r <= rcut && r > static_cast<double>(1.0e-4f)) images.push_back({x, i});
          }
        }
      }
    }
    std::sort(images.begin(), images.end());
    ASSERT_LE(images.size(), static_cast<size_t>(max_ligands));
    want->nlig = 0;
    for (const Image& im : images) {
      const int32_t m = ++want->nlig;
      const double r = shell_test::image_offset(*s, im.ion, im.x[0], im.x[1], im.x[2], want->rq[m]);
      want->rq[m][3] = s->q[im.ion];
      want->rr[m] = r + tie_increment(s->el[im.ion]);
      want->jnd[m] = im.ion;
    }
    const bool ok = shell_search(*s, rcut, lattice_geometry(s->cell, rcut), *got).end == SearchEnd::complete;
    EXPECT_EQ(shell_test::first_difference(*s, ok, *got, "search", true, *want, "plain cell"), "")
        << "case " << t << "\n" << shell_test::describe_input(*s, rcut);
  }
  // The far ion's window reaches past the 32-bit translations in most cases.
  EXPECT_GT(clipped, 0);
}

}  // namespace
}  // namespace kestrin
