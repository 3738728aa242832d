#include "import/program.h"

int main(int argc, char** argv) { return kestrin::import::import_main(argc, argv); }
