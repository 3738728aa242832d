#include "driver/driver.h"

int main(int argc, char** argv) { return kestrin::run(argc, argv); }
