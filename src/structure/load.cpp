#include "structure/load.h"

#include <memory>

#include "fileio/whole_file.h"
#include "structure/structure.h"
#include "textio/line_reader.h"
#include "textio/locations.h"
#include "textio/posix_io.h"
#include "textio/terminate.h"

namespace kestrin {

StructureFile load_structure(const std::string& path) {
  WholeFile file;
  if (const int e = file.open(path)) throw LoadError(loc::open_structure, open_error_message(path, e));
  return load_structure_text(file.bytes());
}

StructureFile load_structure_text(std::string_view text) {
  auto s = std::make_unique<Structure>();  // too large for the stack
  clear_structure(*s);
  LineReader lines(text);
  const StructureInput in{lines, Echo::off};
  try {
    // The file's name shows only in a console line, which is not written here.
    read_structure(*s, in, {});
    charge_stage(*s, in);
  } catch (const RunEnd& e) {
    throw LoadError(e.loc, e.message);
  }
  return StructureFile{crystal_of(*s), s->hirshfeld};
}

}  // namespace kestrin
