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

// The same with the exit status and the file it names, as one string to
// compare whole: "status N: FILE: message" ("status N: message" without a
// file), or "" when it returns.
template <class Step>
std::string thrown_with_status(Step&& step) {
  try {
    step();
    return "";
  } catch (const cli::Error& e) {
    return "status " + std::to_string(e.status) + ": " + (e.file.empty() ? "" : e.file + ": ") + e.what();
  }
}

}  // namespace kestrin::test
