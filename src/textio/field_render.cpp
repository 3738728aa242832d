#include "textio/field_render.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kestrin {

namespace {

bool sign_zero = false;

// Layout of an IEEE double.
constexpr int fraction_bits = 52;         // stored fraction bits; the leading 1 is implied
constexpr int sign_bit = 63;              // position of the sign in the bit pattern
constexpr int exponent_all_ones = 0x7ff;  // the biased exponent of infinities and NaNs
constexpr int exponent_bias = 1075;       // 1023 plus the fraction bits: |x| = mant * 2^(bexp - 1075)
constexpr int subnormal_scale = -1074;    // the power of two of a subnormal's fraction unit

// The exact rendering rounds from this many significant digits of the value,
// not from the value itself; the fast road must agree with that rule.
constexpr int exact_digits = 23;

// The fast road handles up to 17 decimals: 10^17 times a 53-bit mantissa stays
// below 2^110, inside the 128-bit product.
constexpr int max_fast_decimals = 17;
constexpr int wide_bits = 128;  // width of the product; a shift must stay below it
// Units from 10^18 on leave the fast road: they no longer fit 18 digits of a uint64.
constexpr int max_fast_unit_digits = 18;
// Fractions within 2^-10 of a unit below the half go to the 23-digit rule: the
// 23 digits can round a fraction up to the half only from 0.5 - 0.5e-5 on, and
// 2^-10 is wider than 0.5e-5.
constexpr int near_half_bits = 10;

const char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Room for the decimal digits of any uint64 (at most 20).
constexpr int u64_digit_room = 24;

// Decimal digits of v, most significant first, into the end of buf; returns the count.
int u64_digits(uint64_t v, char* end) {
  char* p = end;
  while (v >= 100) {
    const char* two = digit_pairs + 2 * (v % 100);
    v /= 100;
    *--p = two[1];
    *--p = two[0];
  }
  if (v >= 10) {
    const char* two = digit_pairs + 2 * v;
    *--p = two[1];
    *--p = two[0];
  } else {
    *--p = static_cast<char>('0' + v);
  }
  return static_cast<int>(end - p);
}

void fill_stars(std::string& out, int w) { out.append(static_cast<std::size_t>(w > 0 ? w : 0), '*'); }

bool render_non_finite(std::string& out, double x, int w) {
  if (std::isfinite(x)) return false;
  std::size_t start = out.size();
  if (w <= 2) {
    fill_stars(out, w);
    return true;
  }
  out.append(static_cast<std::size_t>(w), ' ');
  char* f = out.data() + start;
  if (std::isnan(x)) {
    std::memcpy(f + w - 3, "NaN", 3);
  } else if (w >= 9) {
    std::memcpy(f + w - 9, std::signbit(x) ? "-Infinity" : "+Infinity", 9);
  } else if (w >= 4) {
    std::memcpy(f + w - 4, std::signbit(x) ? "-Inf" : "+Inf", 4);
  } else if (std::signbit(x)) {
    std::memcpy(f, "***", 3);
  } else {
    std::memcpy(f, "Inf", 3);
  }
  return true;
}

const uint64_t pow10_table[] = {1ull,
                                10ull,
                                100ull,
                                1000ull,
                                10000ull,
                                100000ull,
                                1000000ull,
                                10000000ull,
                                100000000ull,
                                1000000000ull,
                                10000000000ull,
                                100000000000ull,
                                1000000000000ull,
                                10000000000000ull,
                                100000000000000ull,
                                1000000000000000ull,
                                10000000000000000ull,
                                100000000000000000ull,
                                1000000000000000000ull};
static_assert(sizeof pow10_table / sizeof pow10_table[0] == max_fast_unit_digits + 1);

// The blanks, the sign and the leading 0 of a real field with nb digits
// before the point and `after` behind it; asterisks when it does not fit.
bool start_field(std::string& out, bool sign, int nb, int after, int w) {
  const int width = nb + 1 + after + (sign ? 1 : 0);
  if (width > w) {
    fill_stars(out, w);
    return false;
  }
  int blanks = w - width;
  const bool lead0 = nb == 0 && blanks >= 1;
  if (lead0) --blanks;
  out.append(static_cast<std::size_t>(blanks), ' ');
  if (sign) out += '-';
  if (lead0) out += '0';
  return true;
}

// The field from the value in units of the last decimal, once rounded.
void lay_out(std::string& out, bool negative, uint64_t units, int w, int d) {
  char digits[u64_digit_room];
  char* end = digits + sizeof digits;
  int n = u64_digits(units, end);
  int nb = n > d ? n - d : 0;  // digits before the point
  bool sign = negative && (sign_zero || units != 0);
  if (!start_field(out, sign, nb, d, w)) return;
  out.append(end - n, static_cast<std::size_t>(nb));
  out += '.';
  if (n < d) out.append(static_cast<std::size_t>(d - n), '0');
  out.append(end - n + nb, static_cast<std::size_t>(n - nb));
}

// Exact rounding from the binary value where the 23-digit rule cannot differ
// from it: the fraction below the last shown decimal is either at least one
// half (rounds up either way) or clearly below 0.5 - 0.5e-5, the lowest point
// from which the 23 digits could still round it up to a half.
bool render_real_fast(std::string& out, double x, int w, int d) {
  if (d > max_fast_decimals || d < 1) return false;
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bool negative = (bits >> sign_bit) != 0;
  int bexp = static_cast<int>((bits >> fraction_bits) & exponent_all_ones);
  uint64_t mant = bits & ((uint64_t{1} << fraction_bits) - 1);
  if (bexp == exponent_all_ones) return false;
  int e = bexp == 0 ? subnormal_scale : bexp - exponent_bias;
  if (bexp != 0) mant |= uint64_t{1} << fraction_bits;
  if (e > 0) return false;
  int k = -e;  // |x| = mant / 2^k
  __extension__ typedef unsigned __int128 u128;
  u128 scaled = static_cast<u128>(mant) * pow10_table[d];  // below 2^110
  uint64_t units;
  if (k >= wide_bits - 1) {
    units = 0;  // far below one unit and below the half
  } else {
    u128 q = scaled >> k;
    if (q >= pow10_table[max_fast_unit_digits]) return false;
    units = static_cast<uint64_t>(q);
    if (k > 0) {
      u128 rest = scaled & ((u128{1} << k) - 1);
      u128 half = u128{1} << (k - 1);
      if (rest >= half) {
        ++units;
      } else if (k > near_half_bits && rest >= half - (u128{1} << (k - near_half_bits))) {
        return false;  // close below a half: let the 23 digits decide
      }
    }
  }
  lay_out(out, negative, units, w, d);
  return true;
}

}  // namespace

void set_sign_zero(bool on) { sign_zero = on; }

void render_text(std::string& out, std::string_view text, int w) {
  if (w < 0 || static_cast<std::size_t>(w) == text.size()) {
    out.append(text);
  } else if (static_cast<std::size_t>(w) > text.size()) {
    out.append(static_cast<std::size_t>(w) - text.size(), ' ');
    out.append(text);
  } else {
    out.append(text.substr(0, static_cast<std::size_t>(w)));
  }
}

void render_int(std::string& out, int32_t v, int w) {
  char buf[u64_digit_room];
  char* end = buf + sizeof buf;
  uint64_t mag = v < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(v)) : static_cast<uint64_t>(v);
  int n = u64_digits(mag, end);
  int need = n + (v < 0 ? 1 : 0);
  if (need > w) {
    fill_stars(out, w);
    return;
  }
  out.append(static_cast<std::size_t>(w - need), ' ');
  if (v < 0) out += '-';
  out.append(end - n, static_cast<std::size_t>(n));
}

void render_real_exact(std::string& out, double x, int w, int d) {
  if (render_non_finite(out, x, w)) return;
  bool s = std::signbit(x);
  double m = std::fabs(x);
  // First 23 significant digits of the exact value, correctly rounded.
  char dig[exact_digits];
  int E = 0;
  if (m == 0.0) {
    std::memset(dig, '0', sizeof dig);
  } else {
    char buf[64];  // "d.", 22 digits and an exponent of at most "e+308"
    int len = std::snprintf(buf, sizeof buf, "%.*e", exact_digits - 1, m);
    int n = 0;
    int i = 0;
    for (; i < len && buf[i] != 'e'; ++i) {
      if (buf[i] >= '0' && buf[i] <= '9' && n < exact_digits) dig[n++] = buf[i];
    }
    E = std::atoi(buf + i + 1) + 1;
  }
  int nb, nz, na;
  if (E >= 0) {
    nb = E;
    nz = 0;
    na = d;
  } else {
    nb = 0;
    nz = -E < d ? -E : d;
    na = d - nz;
  }
  int p = nb + na;
  std::string kept;
  if (p >= 1 && p < exact_digits) {
    kept.assign(dig, static_cast<std::size_t>(p));
    if (dig[p] >= '5') {
      int j = p - 1;
      while (j >= 0 && kept[static_cast<std::size_t>(j)] == '9') kept[static_cast<std::size_t>(j--)] = '0';
      if (j >= 0) {
        ++kept[static_cast<std::size_t>(j)];
      } else {
        kept.insert(kept.begin(), '1');
        if (nz > 0) {
          --nz;
          ++na;
        } else {
          ++nb;
        }
      }
    }
  } else if (p == 0) {
    if (-E == d && dig[0] >= '5') {
      kept = "1";
      nz = d - 1;
      na = 1;
    }
  } else {
    kept.assign(dig, exact_digits);
  }
  bool all_zero = kept.find_first_not_of('0') == std::string::npos;
  bool sign = s && (sign_zero || !all_zero);
  if (!start_field(out, sign, nb, nz + na, w)) return;
  std::size_t next = 0;
  auto take = [&](int count) {
    for (int k = 0; k < count; ++k) out += next < kept.size() ? kept[next++] : '0';
  };
  take(nb);
  out += '.';
  out.append(static_cast<std::size_t>(nz), '0');
  take(na);
}

void render_real(std::string& out, double x, int w, int d) {
  if (!render_real_fast(out, x, w, d)) render_real_exact(out, x, w, d);
}

}  // namespace kestrin
