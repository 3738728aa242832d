#include "import/kestrin_file.h"

#include "structure/load.h"

namespace kestrin::import {

Crystal read_kestrin_file(const std::string& input, const std::string& text) {
  StructureFile f;
  LoadError err;
  const bool ok = input == "-" ? load_structure_text(text, f, err) : load_structure(input, f, err);
  if (!ok) throw InputError("kestrin stops on this file: " + err.message + " (statement " + std::to_string(err.loc) + ")");
  Crystal c;
  c.format = "kestrin";
  c.cluster = f.cluster;
  c.cell = from_columns(f.cell);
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
