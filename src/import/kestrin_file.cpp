#include "import/kestrin_file.h"

namespace kestrin::import {

Crystal read_kestrin_file(const std::string&, const std::string&) {
  throw InputError("reading kestrin structure files is not available yet");
}

}  // namespace kestrin::import
