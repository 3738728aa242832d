// kestrin's own structure files, read by kestrin's own reader, so that a file
// can be re-centred or re-charged with exactly the ions kestrin would see.
#pragma once

#include <string>

#include "import/crystal.h"

namespace kestrin::import {

// `input` is the path, or "-" for standard input, whose bytes are `text`.
Crystal read_kestrin_file(const std::string& input, const std::string& text);

}  // namespace kestrin::import
