#include <signal.h>

#include <cstdio>
#include <cstring>

#include "driver/driver.h"
#include "textio/record_writer.h"

#ifndef KESTRIN_VERSION
#define KESTRIN_VERSION "unknown"
#endif

namespace {

const char* const usage =
    "Usage: kestrin STRUCTURE_FILE [CUTOFF_BOHR]\n"
    "Build the coordination shell around the first ion of STRUCTURE_FILE: every\n"
    "periodic image within CUTOFF_BOHR (default 7) of it, ordered by distance,\n"
    "with charges, written to ligands.dat in the current directory and echoed on\n"
    "standard output.\n"
    "\n"
    "  -h, --help show this help and exit (as the only argument)\n"
    "  --version  show the version and exit (as the only argument)\n"
    "\n"
    "A structure file named -h, --help or --version is reached as ./-h.\n"
    "kestrin-import converts CIF, POSCAR and XYZ files to structure files.\n";

// Whether a write to a closed pipe would kill the process: SIGPIPE at its
// default action and not blocked.
bool pipe_kills() {
  struct sigaction now {};
  sigset_t blocked;
  if (::sigaction(SIGPIPE, nullptr, &now) != 0 || ::sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0) return false;
  return now.sa_handler == SIG_DFL && sigismember(&blocked, SIGPIPE) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Only as the sole argument: any other command line is a structure file and
  // a cutoff, so a file named -h is still reached as ./-h.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kestrin %s\n", KESTRIN_VERSION);
    return 0;
  }
  // A reader that leaves early (`kestrin cell.coord 60 | head`) must not cut
  // ligands.dat short: the signal waits until the run has written it, then
  // ends the process as it would have at the first refused write.
  const bool by_signal = pipe_kills();
  if (by_signal) ::signal(SIGPIPE, SIG_IGN);
  const int status = kestrin::run(argc, argv, 1, by_signal);
  if (by_signal && kestrin::pipe_lost()) {
    ::signal(SIGPIPE, SIG_DFL);
    ::raise(SIGPIPE);
  }
  return status;
}
