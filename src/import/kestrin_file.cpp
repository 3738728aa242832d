#include "import/kestrin_file.h"

#include "structure/load.h"

namespace kestrin::import {

Crystal read_kestrin_file(std::string_view text) {
  StructureFile f;
  LoadError err;
  if (!load_structure_text(text, f, err)) throw InputError("kestrin stops on this file: " + err.message + " (statement " + std::to_string(err.loc) + ")");
  Crystal c;
  c.format = "kestrin";
  c.cluster = f.cluster;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) c.cell[i][j] = f.cell[j][i];
  }
  for (std::size_t i = 0; i < f.el.size(); ++i) {
    Ion ion;
    ion.el = f.el[i];
    for (int j = 0; j < 3; ++j) ion.xyz[j] = f.xyz[i][j];
    c.ions.push_back(ion);
  }
  if (f.hirshfeld) c.q = f.q;
  return c;
}

}  // namespace kestrin::import
