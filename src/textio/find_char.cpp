#include "textio/find_char.h"

namespace kestrin {

int32_t find_char(std::string_view text, char c) {
  const std::size_t k = text.find(c);
  return k == std::string_view::npos ? 0 : static_cast<int32_t>(k + 1);
}

}  // namespace kestrin
