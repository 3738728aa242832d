// The command line of kestrin-import.
#pragma once

#include <string>
#include <vector>

#include "crystalio/options.h"

namespace kestrin::import {

struct Options : crystalio::ReadOptions {
  std::string input;   // "-" for standard input
  std::string output;  // empty: standard output
  bool help = false;
  bool version = false;
};

// Throws a usage error (cli::Error, status 2); none when help or version
// is asked for.
Options parse_options(const std::vector<std::string>& args);

extern const char* const usage_text;

}  // namespace kestrin::import
