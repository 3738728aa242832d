#include <cstdio>
#include <cstring>

#include "driver/driver.h"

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
    "  --help     show this help and exit (as the only argument)\n"
    "  --version  show the version and exit (as the only argument)\n"
    "\n"
    "A structure file named --help or --version is reached as ./--help.\n"
    "kestrin-import converts CIF, POSCAR and XYZ files to structure files.\n";

}  // namespace

int main(int argc, char** argv) {
  // Only as the sole argument: every other command line runs as it always has.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kestrin %s\n", KESTRIN_VERSION);
    return 0;
  }
  return kestrin::run(argc, argv);
}
