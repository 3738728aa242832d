#include "export/number_text.h"

#include <charconv>
#include <string_view>

namespace kestrin {

namespace {

// Room for any double in fixed notation: 309 integer digits, a sign, a point
// and the decimals asked for.
constexpr int text_room = 400;
// ligands.dat prints charges with three decimals.
constexpr int charge_decimals = 3;

void pad_append(std::string& out, const char* b, const char* e, int width) {
  const int len = static_cast<int>(e - b);
  if (len < width) out.append(static_cast<std::size_t>(width - len), ' ');
  out.append(b, e);
}

}  // namespace

void put_fixed(std::string& out, double v, int decimals, int width) {
  char buf[text_room];
  auto r = std::to_chars(buf, buf + text_room, v, std::chars_format::fixed, decimals);
  // -0.0 and a negative value that rounds to zero both print unsigned.
  if (buf[0] == '-' && std::string_view(buf + 1, r.ptr).find_first_not_of("0.") == std::string_view::npos) {
    pad_append(out, buf + 1, r.ptr, width);
    return;
  }
  pad_append(out, buf, r.ptr, width);
}

void put_shortest(std::string& out, double v, int width) {
  char buf[text_room];
  if (v == 0.0) v = 0.0;
  const auto r = std::to_chars(buf, buf + text_room, v);
  pad_append(out, buf, r.ptr, width);
}

void put_int(std::string& out, long long v, int width) {
  char buf[text_room];
  const auto r = std::to_chars(buf, buf + text_room, v);
  pad_append(out, buf, r.ptr, width);
}

void ChargeStyle::put(std::string& out, double q, int width) const {
  if (exact)
    put_shortest(out, q, width);
  else
    put_fixed(out, q, charge_decimals, width);
}

}  // namespace kestrin
