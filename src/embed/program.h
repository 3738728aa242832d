// kestrin-embed as a whole: command line, reading, array, fit, check, files.
#pragma once

namespace kestrin::embed {

// Returns the exit status: 0 written, 1 bad input, 2 bad usage.
int embed_main(int argc, char** argv);

}  // namespace kestrin::embed
