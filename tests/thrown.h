// What a library step says when it fails: library steps throw cli::Error.
#pragma once

#include <string>

#include "cli/error.h"

namespace kestrin::test {

// The message of the cli::Error that `step` throws, or "" when it returns.
template <class Step>
std::string thrown(Step&& step) {
  try {
    step();
    return "";
  } catch (const cli::Error& e) {
    return e.what();
  }
}

}  // namespace kestrin::test
