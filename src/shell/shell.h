// The neighbour shell: lattice geometry, the search for every image of
// every ion within the cutoff of ion 1, and the ordering of the images by
// distance. The module only computes; the driver prints and stops the run.
//
// The search must give exactly what the plain enumeration of every 32-bit
// translation (i1, i2, i3) and ion would: the same images, with the same
// offsets and keys, in (i1, i2, i3, ion) order. Rounding is followed up to
// some 1e-7 of the distance (room.cpp): an image that only rounding past
// that brings within the cutoff (terms of 1e24 cancelling to leave a step
// of 1 unseen, say) can be missed. shell_search tries these strategies in
// turn (search.cpp):
//
//  1. box: the printed box |i_k| <= n_k. For cells without a usable frame
//     (a non-finite component, a zero or non-finite vector): their ranges
//     are 1 and the box is all that can be enumerated.
//  2. infinite_cutoff: an infinite cutoff with an ion at an infinite
//     position, where every translation qualifies; the first ones in
//     enumeration order fill the table (or, where sums may overflow, the
//     box of ranges 1). Ends at most after max_ligands + 1 visits per ion.
//  3. bounded, overflow estimate first: when slabs and rows nearest each ion
//     (at most 4096 rows) surely hold more than max_ligands images, the
//     search ends as an overflow at once.
//  4. dependent: when basis reduction finds a zero vector (whole-number
//     dependent vectors, c = a say), every image recurs along that kernel
//     and the cell's own frame has no thickness. Falls back when the plane
//     needs over 4e6 steps (dependent.cpp).
//  5. reduced: a basis much nearer the shortest vectors (the product of
//     lengths at least halves), or one whose loops cross far fewer slabs
//     and rows (by 4 or more): a cell far from reduced (c nearly a large
//     multiple of a) would leave the bounded search walking long runs of
//     empty slabs. Falls back to the bounded search after 4e6 empty steps
//     plus 100 per image found, or when a step leaves 62 bits; both are
//     safe since the bounded search alone is complete.
//  6. bounded: the triangular frame of the cell, slab by slab, row by row,
//     passing over slabs and rows whose margins allow it (bounded.cpp).
//
// Every strategy counts its work against one budget (below); when it is
// spent the search ends too_degenerate, whatever strategy was running.
#pragma once

#include <cstdint>

#include "shell/order_rules.h"

namespace kestrin {

struct Structure;

// Column i of rcell is the reciprocal vector b_i (a_i . b_j = delta_ij), no 2 pi.
void recip(const double cell[3][3], double rcell[3][3]);

struct Geometry {
  double len[3];  // lengths of the reciprocal vectors, 1/Bohr
  int32_t n[3];   // image ranges n1, n2, n3
};

Geometry lattice_geometry(const double cell[3][3], double rcut);

inline constexpr int32_t max_ligands = 50000;

// Entries are numbered from 1 in enumeration order; index 0 is unused.
struct Ligands {
  double rq[max_ligands + 1][4];  // offset x, y, z in Bohr, and the charge
  double rr[max_ligands + 1];     // distance key: distance plus tie-break increment
  int32_t jnd[max_ligands + 1];   // originating ion
  int32_t ind[max_ligands + 1];   // ascending permutation of 1..nlig
  int32_t at[max_ligands + 1][3]; // translation of each entry, for the searches that reorder them
  int32_t nlig;
};

// The work of one search, counted in units of some 8 ns of the release
// build: a deterministic measure of its time. An exact test on a candidate
// (with its margin, some 15 ns), and for each ion a slab (its chords, floors
// and the skip past it, some 0.5 us) and a row (some 0.25 us) cost these
// many units.
inline constexpr int64_t test_cost = 2;
inline constexpr int64_t slab_cost = 64;
inline constexpr int64_t row_cost = 32;
// Finding the next row that comes near through the rotation of the rows
// (Euclid's algorithm in 128 bits, some 0.6 us).
inline constexpr int64_t rotation_cost = 64;
// The budget bounds the whole search for every cell: spent, it has taken
// some 0.4 to 0.55 s. The cells that end within a second take at most some
// 1.8e7 units; 2^25 leaves them nearly twice that.
inline constexpr int64_t search_budget = int64_t{1} << 25;

struct Work {
  int64_t used = 0;
  int64_t budget = search_budget;
  // Visits, counted beside the units: candidates given the exact test, and
  // slabs, rows or plane steps walked (one per ion they are walked for).
  int64_t tests = 0;
  int64_t steps = 0;
  // Counts n units; false once the budget is spent.
  bool spend(int64_t n = 1) {
    used += n;
    return used <= budget;
  }
  bool spent() const { return used > budget; }
};

// How a search ended: every image found, more than the table holds, or the
// budget spent before the cell could be settled.
enum class SearchEnd { complete, overflow, too_degenerate };

// Which strategy produced the table (see the list above).
enum class Strategy { none, box, infinite_cutoff, bounded, dependent, reduced };

struct SearchResult {
  SearchEnd end = SearchEnd::complete;
  Strategy strategy = Strategy::none;
  int64_t work = 0;  // units spent
  int32_t nlig = 0;  // entries in the table
  // The visits of the strategy that produced the table (those of a strategy
  // it fell back from are left out): each strategy's header bounds them.
  int64_t tests = 0;
  int64_t steps = 0;
};

// Fills the table with every image within rcut in (i1, i2, i3, ion) order,
// visiting only translations that can reach the cutoff. Unless it is
// complete, the entries are of no use: a 50001st image qualified, or the
// budget was spent.
SearchResult shell_search(const Structure& s, double rcut, const Geometry& g, Ligands& lig,
                          int64_t budget = search_budget);

// The plain enumeration of the box |i_k| <= bound[k], without a budget: the
// reference that the other strategies must reproduce (the tests compare them
// with it). False on overflow.
bool shell_search_box(const Structure& s, double rcut, const int64_t bound[3], Ligands& lig);

// Heap sort of the keys rr[1..n] into ind[1..n] (1-based arrays).
void indexx(int32_t n, const double* rr, int32_t* ind);

}  // namespace kestrin
