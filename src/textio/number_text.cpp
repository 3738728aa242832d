#include "textio/number_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace kestrin {

namespace {

// Room for any double in fixed notation: 309 integer digits, a sign, a point
// and the decimals asked for.
constexpr int text_room = 400;
// ligands.dat prints charges with three decimals.
constexpr int charge_decimals = 3;
// Charges below this many units have their thousandths well inside 2^53.
constexpr double max_thousandths = 1e12;

void pad_append(std::string& out, const char* b, const char* e, int width) {
  const int len = static_cast<int>(e - b);
  if (len < width) out.append(static_cast<std::size_t>(width - len), ' ');
  out.append(b, e);
}

}  // namespace

void put_decimal(std::string& out, const Decimal& d, int width) {
  char buf[text_room];
  char* e = buf + text_room;
  char* b = e;
  uint64_t m = d.mag;
  int n = 0;
  do {
    *--b = static_cast<char>('0' + m % 10);
    m /= 10;
    if (++n == d.decimals) *--b = '.';
  } while (m != 0 || n <= d.decimals);
  if (d.neg && d.mag != 0) *--b = '-';
  pad_append(out, b, e, width);
}

Decimal rescale(const Decimal& d, uint64_t num, uint64_t den, int decimals) {
  __extension__ typedef unsigned __int128 wide;
  wide top = static_cast<wide>(d.mag) * num;
  for (int i = d.decimals; i < decimals; ++i) top *= 10;
  const wide q = top / den, r = top % den;
  Decimal out;
  out.mag = static_cast<uint64_t>(q + (2 * r >= den ? 1 : 0));
  out.neg = d.neg;
  out.decimals = decimals;
  return out;
}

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
  if (exact || !(std::fabs(q) < max_thousandths)) {
    if (exact)
      put_shortest(out, q, width);
    else
      put_fixed(out, q, charge_decimals, width);
    return;
  }
  const double t = std::nearbyint(q * 1000);
  put_decimal(out, {static_cast<uint64_t>(std::fabs(t)), t < 0, charge_decimals}, width);
}

void put_figure(std::string& out, std::string_view name, std::string_view value, std::string_view unit) {
  out += name;
  out += ": ";
  out += value;
  if (!unit.empty()) {
    out += ' ';
    out += unit;
  }
  out += '\n';
}

}  // namespace kestrin
