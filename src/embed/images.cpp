#include "embed/images.h"

#include <cstdio>
#include <memory>

#include "cli/error.h"
#include "shell/shell.h"
#include "structure/structure.h"

namespace kestrin::embed {

std::vector<Image> search_images(const Crystal& c, double rcut, double asked) {
  auto s = std::make_unique<Structure>();  // too large for the stack
  if (!fill_structure(c, *s))
    throw cli::Error({}, "the cell has " + std::to_string(c.ions.size()) + " ions; kestrin takes 1 to " +
                             std::to_string(max_ions));
  auto lig = std::make_unique<Ligands>();
  const Geometry g = lattice_geometry(s->cell, rcut);
  const SearchResult r = shell_search(*s, rcut, g, *lig);
  if (r.end == SearchEnd::overflow) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "more than %d images within %g Angstrom; give a smaller --radius", max_ligands, asked);
    throw cli::Error({}, std::string("the array is beyond kestrin's limits: ") + buf);
  }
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
