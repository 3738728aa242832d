#include "textio/find_char.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(FindChar, Cases) {
  const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  struct FindCase {
    std::string text;
    char c;
    int32_t want;
  };
  const std::vector<FindCase> cases = {
      {abc, 'A', 1},
      {abc, 'S', 19},
      {abc, 'Z', 26},
      {abc, 's', 0},
      {abc, ' ', 0},
      {abc, '1', 0},
      {abc, '\0', 0},
      {"", 'A', 0},
      {"abab", 'b', 2},
      {"x\xFFy", '\xFF', 2},
      {"a b", ' ', 2},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" for byte " + std::to_string(static_cast<unsigned char>(c.c)));
    EXPECT_EQ(kestrin::find_char(c.text, c.c), c.want);
  }
}

}  // namespace
