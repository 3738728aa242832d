// The program entry: the run sequence from the arguments to ligands.dat.
#pragma once

#include <cstdint>

namespace kestrin {

struct SearchResult;

// One whole run; returns the exit status. The console goes to `console_fd`.
// All module state is reset first, so runs may follow each other in one process.
// `pipe_signal`: SIGPIPE would kill the process (reset_writer tells what
// follows from it); pipe_lost() then says whether to raise it.
int run(int argc, char** argv, int console_fd = 1, bool pipe_signal = false);

// The same with the shell search's work budget given; `search` gets how the
// search went (it is left as it is when the run ends before the search).
int run(int argc, char** argv, int console_fd, int64_t budget, SearchResult* search);

}  // namespace kestrin
