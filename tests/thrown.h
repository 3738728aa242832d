// What a library step throws, as one string to compare whole: the status,
// the file when there is one, and the message. Another exception type goes
// on to the test framework, which fails the test naming it.
#pragma once

#include <string>

#include "cli/error.h"

namespace kestrin {

template <class Step>
std::string thrown(Step&& step) {
  try {
    step();
  } catch (const cli::Error& e) {
    return "status " + std::to_string(e.status) + ": " + (e.file.empty() ? "" : e.file + ": ") + e.what();
  }
  return "nothing thrown";
}

}  // namespace kestrin
