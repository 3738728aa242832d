#include "embed/images.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "cli/error.h"
#include "shell/shell.h"
#include "structure/structure.h"

namespace kestrin::embed {

double angstrom_per_bohr() { return bohr_to_angstrom; }

std::vector<Image> search_images(const Cell& cell, double rcut) {
  auto s = std::make_unique<Structure>();
  clear_structure(*s);
  const std::size_t n = cell.bohr.size();
  if (n == 0 || n > static_cast<std::size_t>(max_ions))
    throw cli::Error({}, "the cell has " + std::to_string(n) + " ions; kestrin takes 1 to " + std::to_string(max_ions));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s->cell[j][i] = cell.lattice[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t slot = k + 1;  // kestrin's tables count from 1
    std::memset(s->el[slot], ' ', symbol_width);
    std::memcpy(s->el[slot], cell.el[k].data(), std::min<std::size_t>(cell.el[k].size(), symbol_width));
    for (int c = 0; c < 3; ++c) s->xyz[slot][c] = cell.bohr[k][static_cast<std::size_t>(c)];
    s->q[slot] = cell.q[k];
  }
  s->nat = static_cast<int32_t>(n);
  auto lig = std::make_unique<Ligands>();
  const Geometry g = lattice_geometry(s->cell, rcut);
  const SearchResult r = shell_search(*s, rcut, g, *lig);
  if (r.end == SearchEnd::overflow)
    throw cli::Error({}, "the array is beyond kestrin's limits: more than " + std::to_string(max_ligands) +
                             " images within " + std::to_string(rcut * bohr_to_angstrom) + " Angstrom");
  if (r.end == SearchEnd::too_degenerate)
    throw cli::Error({}, "the cell is too degenerate to search, check the lattice vectors");
  indexx(lig->nlig, lig->rr, lig->ind);
  std::vector<Image> out;
  out.reserve(static_cast<std::size_t>(lig->nlig));
  for (int32_t m = 1; m <= lig->nlig; ++m) {
    const int32_t e = lig->ind[m];
    out.push_back({{lig->rq[e][0], lig->rq[e][1], lig->rq[e][2]}, static_cast<long>(lig->jnd[e]) - 1});
  }
  return out;
}

}  // namespace kestrin::embed
