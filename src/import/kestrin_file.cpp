#include "import/kestrin_file.h"

#include "structure/load.h"

namespace kestrin::import {

Crystal read_kestrin_file(const std::string& input, const std::string& text) {
  StructureFile f;
  LoadError err;
  const bool ok = input == "-" ? load_structure_text(text, f, err) : load_structure(input, f, err);
  if (!ok) throw InputError("kestrin stops on this file: " + err.message + " (statement " + std::to_string(err.loc) + ")");
  Crystal c;
  static_cast<kestrin::Crystal&>(c) = f;
  c.format = "kestrin";
  // Formal charges and the guess are kestrin's, not the file's.
  if (!f.hirshfeld)
    for (Ion& ion : c.ions) ion.q = NAN;
  return c;
}

}  // namespace kestrin::import
