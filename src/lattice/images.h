// Basis reduction and nearest images, right for any cell however skewed.
//
// Rounding fractional coordinates finds the nearest image only in cells
// near rectangular: in a strongly skewed cell the nearest image can lie
// several cells away from the rounded one. Here the cell is first reduced
// (its vectors made as short and as near orthogonal as the lattice allows),
// then every translation that could beat the best one found so far is
// enumerated, layer by layer, from exact bounds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "lattice/lattice.h"

namespace kestrin {

// Shortens the vectors until no vector gets shorter by subtracting a whole
// multiple of another, nor by adding or subtracting both others with either
// sign: the conditions of a Minkowski-reduced basis in three dimensions. Pairs
// are settled first, in a fixed order, so that a cell already pairwise
// reduced keeps every bit. The lattice and the handedness are unchanged: a
// step that rounding would spoil (a huge multiple of a short vector) is
// left out, so such a basis may stay partly unreduced.
Cell minkowski_reduce(Cell c);

// A cell prepared for nearest-image questions. A cell without volume, or with
// a non-finite component, is flat: it has no answers (NaN or infinity below).
// A search looks at some 1e6 translations at most and then takes the best it
// has seen: only a basis that rounding kept from reducing comes near that,
// and its answers are then no more than the best seen. A vector some 1e14
// times longer than the others is enough (1.8e15 Bohr beside a few: the
// nearest image of some 3 Angstrom came out as 1.4e7).
class Images {
 public:
  explicit Images(const Cell& cell);

  bool flat() const { return flat_; }
  const Cell& cell() const { return cell_; }
  const Cell& reduced() const { return red_; }

  // The shortest d - t over all lattice translations t (d Cartesian). When
  // no translation shortens d, d itself, bit for bit. NaN for a flat cell.
  Vec3 nearest(const Vec3& d) const;

  // |nearest(d)| when it is at most r, else infinity (infinity for a flat
  // cell). Lengths within a few roundings of r may go either way. Cheaper
  // than nearest when r is small: most translations are never looked at.
  double nearest_within(const Vec3& d, double r) const;
  // The same for a fractional difference f in the cell as given, the form
  // the merge's questions about pairs of fractional positions take: where
  // rounding f finds the nearest image (shorter than rounding_radius()), or
  // r is below that radius, the rounded image alone decides and no search
  // is made; a search starts from that image.
  // Inline: the merge asks it of every pair of positions.
  double nearest_within_frac(const Vec3& f, double r) const {
    constexpr double none = std::numeric_limits<double>::infinity();
    if (flat_) return none;
    const Vec3 x = rounded_frac(f);
    const double len2 = dot(x, x);
    const double len = len2 <= r * r ? std::sqrt(len2) : none;
    if (len2 < rounding_radius_ * rounding_radius_ || r < rounding_radius_) return len;
    return std::min(len, nearest_within(x, r));
  }

  // The length of the shortest non-zero translation; infinity when flat.
  double shortest() const;

  // d less the translation that rounding its fractional coordinates (in the
  // cell as given) picks: the nearest image whenever that is shorter than
  // rounding_radius(), whose coordinates then lie within 1/2 of zero.
  // The translation is taken from d itself, so that the result is an image
  // of d to the rounding of d's own size, however skewed the cell: going
  // back through the fractional coordinates would carry their rounding
  // times the cell's longest vector.
  Vec3 rounded(const Vec3& d) const {
    const Vec3 f = cart_to_frac(given_recip_, d);
    return sub(d, combo(cell_, nearest_whole(f[0]), nearest_whole(f[1]), nearest_whole(f[2])));
  }
  // The same from the fractional difference f (in the cell as given).
  Vec3 rounded_frac(Vec3 f) const {
    for (double& x : f) x -= nearest_whole(x);
    return frac_to_cart(cell_, f);
  }
  double rounding_radius() const { return rounding_radius_; }  // zero when flat

 private:
  // The shorter of d and d less its rounded translation, into best; its length.
  double first_guess(const Vec3& d, Vec3& best) const;
  // Enumerates the translations m with |d - m| <= r (within rounding room),
  // keeping the shortest d - m below best_len in best; zero skipped on request.
  void search(const Vec3& d, double r, bool skip_zero, Vec3& best, double& best_len) const;

  bool flat_ = true;
  Cell cell_{};       // the cell as given
  Cell given_recip_{};  // its reciprocal vectors
  Cell red_{};        // reduced basis
  Cell recip_{};      // its reciprocal vectors
  double recip_len_[3]{};  // and their lengths
  double rounding_radius_ = 0;
  Cell gs_{};         // Gram-Schmidt: gs_[k] is red_[k] less its parts along gs_[0..k-1]
  double gs2_[3]{};   // |gs_[k]|^2
  double mu_[3][3]{}; // mu_[i][k] = red_[i] . gs_[k] / |gs_[k]|^2, k < i
};

}  // namespace kestrin
