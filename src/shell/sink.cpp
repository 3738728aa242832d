// The threshold and the tie-break increment of the exact test.
#include <string_view>

#include "shell/shell.h"
#include "textio/find_char.h"

namespace kestrin {

namespace {

constexpr char abc[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

// The single-precision value nearest 1e-4, widened.
double lower_threshold() { return static_cast<double>(1e-4f); }

// The letter's rank times the single-precision 1e-5, rounded to single
// precision: symbols of different letters at one distance sort by letter.
double tie_increment(const char el[2]) {
  const int32_t k = find_char(std::string_view(abc, 26), el[0]);
  const float product = static_cast<float>(k) * 1e-5f;  // rounded to single precision
  return static_cast<double>(product);
}

}  // namespace kestrin
