// The program entry: the run sequence from the arguments to ligands.dat.
#pragma once

namespace kestrin {

// One whole run; returns the exit status. The console goes to `console_fd`.
// All module state is reset first, so runs may follow each other in one process.
int run(int argc, char** argv, int console_fd = 1);

}  // namespace kestrin
