// kestrin-import as a whole: command line, reading, choices, writing.
#pragma once

#include <string>

#include "crystalio/crystal.h"
#include "import/options.h"

namespace kestrin::import {

// Returns the exit status: 0 written, 1 bad input, 2 bad usage.
int import_main(int argc, char** argv);

}  // namespace kestrin::import
