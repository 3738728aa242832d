// kestrin-export as a whole: command line, reading ligands.dat, the
// structure's charges, the quantum region, the code's file, the check.
#pragma once

namespace kestrin::exporter {

// Returns the exit status: 0 written, 1 bad input, 2 bad usage.
int export_main(int argc, char** argv);

}  // namespace kestrin::exporter
