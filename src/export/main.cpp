#include "export/program.h"

int main(int argc, char** argv) { return kestrin::exporter::export_main(argc, argv); }
