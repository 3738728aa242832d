// kestrin's own structure file reader as a library call: the same reading,
// charges included, as a run of kestrin makes, without console output and
// without ending the process.
#pragma once

#include <string>
#include <string_view>

#include "cli/error.h"
#include "structure/crystal.h"

namespace kestrin {

// The crystal kestrin would read, and where its charges came from.
struct StructureFile : Crystal {
  bool hirshfeld = false;  // q came from the file's charge block, else formal charges and the guess
};

// Where and why kestrin would have stopped: the statement's location number
// and the message (a console error line or the fatal report's message),
// naming no file.
struct LoadError : cli::Error {
  int loc;
  LoadError(int loc_, const std::string& message) : cli::Error({}, message), loc(loc_) {}
};

// Reads the structure file's bytes `text` (standard input, say), each once.
// Throws LoadError for every input on which kestrin would stop instead of
// writing ligands.dat.
StructureFile load_structure_text(std::string_view text);
// The same for the file `path`, read whole first, whatever its name's
// length; a file that cannot be read gives the open's location number and
// the message kestrin's open would give.
StructureFile load_structure(const std::string& path);

}  // namespace kestrin
