// Runs the built kestrin-export as a user would, and the test data beside it.
#pragma once

#include <string>
#include <vector>

#include "process.h"

#ifndef KESTRIN_EXPORT_BIN
#error "KESTRIN_EXPORT_BIN must name the kestrin-export executable"
#endif

namespace kestrin::proc {

inline fs::path export_data(const std::string& name) {
  return fs::path(KESTRIN_SOURCE_DIR) / "tests" / "export" / "data" / name;
}

inline Result run_export(const fs::path& dir, const std::vector<std::string>& args, Options opt = {}) {
  opt.program = KESTRIN_EXPORT_BIN;
  return run(dir, args, opt);
}

}  // namespace kestrin::proc
