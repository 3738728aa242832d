#include "embed/program.h"

int main(int argc, char** argv) { return kestrin::embed::embed_main(argc, argv); }
