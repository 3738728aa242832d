// Record writer on arbitrary items and every layout descriptor the tool uses.
//
// The input picks a descriptor, the sign_zero setting, the number of items,
// and then each item in the kind its field asks for (texts of any bytes,
// any 32-bit integer, doubles from raw bits or placed next to the rounding
// ties and the overflow edges of their field). Checked:
//  - the record equals the one assembled here from the descriptor rules
//    (pending blanks, restart on a new line, stop after the last item, one
//    LF per line) with fields rendered by the reference below;
//  - every field has exactly its width;
//  - render_real agrees with render_real_exact, and both with the reference
//    rendering from the 23 significant digits, at the field's own width and
//    decimals and at arbitrary ones.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "textio/field_render.h"
#include "textio/record_writer.h"
#include "textio/real_fields.h"

using namespace kestrin;

namespace {

const char* const descriptors[] = {
    "(2a)",
    "(a,f9.2,a)",
    "(a)",
    "(3f10.3)",
    "(2a,f9.3)",
    "(9a)",
    "(a,3i3,9f8.2)",
    "(f12.6,6x,a,19x,a,10x,3a)",
    "(f12.6,6x,a,19x,a,10x,2a)",
    "(a,i9,a)",
    "(3f12.6,f9.3,2x,a2,f9.3,i5)",
    "(a2,8x,3f20.10)",
    "(a2,8x,3f20.10,f9.2)",
    "(3f12.6,i4,a2,f12.6,i4)",
};
constexpr size_t descriptor_count = sizeof descriptors / sizeof descriptors[0];

// One element after expanding repeat counts: a field, or n blanks.
struct Element {
  char kind;  // 'a', 'i', 'f' or 'x'
  int w;      // -1 for a bare a; the count for x
  int d;
};

std::vector<Element> expand(std::string_view desc) {
  std::vector<Element> out;
  std::string s;
  for (char c : desc)
    if (c != ' ' && c != '(' && c != ')') s += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  size_t i = 0;
  auto number = [&](int none) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return none;
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
    return v;
  };
  while (i < s.size()) {
    int r = number(1);
    char k = s[i++];
    Element e{k, -1, 0};
    if (k == 'x') {
      e.w = r;
      r = 1;
    } else if (k == 'a') {
      e.w = number(-1);
    } else {
      e.w = number(0);
      if (k == 'f' && i < s.size() && s[i] == '.') {
        ++i;
        e.d = number(0);
      }
    }
    for (int n = 0; n < r; ++n) out.push_back(e);
    if (i < s.size() && s[i] == ',') ++i;
  }
  return out;
}

// Reference renderings, straight from the rules.

std::string ref_text(std::string_view t, int w) {
  if (w < 0) return std::string(t);
  if (w >= static_cast<int>(t.size())) return std::string(w - t.size(), ' ') + std::string(t);
  return std::string(t.substr(0, w));
}

std::string ref_int(int32_t v, int w) {
  int64_t m = v < 0 ? -static_cast<int64_t>(v) : v;
  std::string s = std::to_string(m);
  if (v < 0) s = "-" + s;
  if (static_cast<int>(s.size()) > w) return std::string(w, '*');
  return std::string(w - s.size(), ' ') + s;
}

std::string ref_real(double x, int w, int d, bool sign_zero) {
  if (std::isnan(x)) return w >= 3 ? std::string(w - 3, ' ') + "NaN" : std::string(w, '*');
  if (std::isinf(x)) {
    const char sign = x < 0 ? '-' : '+';
    if (w >= 9) return std::string(w - 9, ' ') + sign + "Infinity";
    if (w >= 4) return std::string(w - 4, ' ') + sign + "Inf";
    if (w == 3) return x < 0 ? "***" : "Inf";
    return std::string(w, '*');
  }
  const bool s = std::signbit(x);
  const double m = std::fabs(x);
  char digits[24];
  int e = 0;
  if (m == 0) {
    std::memset(digits, '0', 23);
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.22e", m);  // d.ddd...e+XX: exactly rounded, ties to even
    digits[0] = buf[0];
    std::memcpy(digits + 1, buf + 2, 22);
    e = std::atoi(std::strchr(buf, 'e') + 1) + 1;
  }
  digits[23] = 0;
  int nb, nz, na;
  if (e >= 0) {
    nb = e;
    nz = 0;
    na = d;
  } else {
    nb = 0;
    nz = std::min(-e, d);
    na = d - nz;
  }
  const int p = nb + na;
  std::string kept;
  if (p >= 1 && p <= 22) {
    kept.assign(digits, p);
    if (digits[p] >= '5') {
      int k = p - 1;
      while (k >= 0 && kept[k] == '9') kept[k--] = '0';
      if (k >= 0) {
        ++kept[k];
      } else {
        kept = "1" + std::string(p, '0');
        if (nz > 0) {
          --nz;
          ++na;
        } else {
          ++nb;
        }
      }
    }
  } else if (p == 0) {
    if (-e == d && digits[0] >= '5') {
      kept = "1";
      nz = d - 1;
      na = 1;
    }
  } else {
    kept.assign(digits, 23);
  }
  bool all_zero = kept.find_first_not_of('0') == std::string::npos;
  const bool minus = s && (!all_zero || sign_zero);
  const int need = nb + nz + na + 1 + (minus ? 1 : 0);
  if (need > w) return std::string(w, '*');
  int blanks = w - need;
  bool lead0 = nb == 0 && blanks >= 1;
  if (lead0) --blanks;
  std::string out(blanks, ' ');
  if (minus) out += '-';
  if (lead0) out += '0';
  auto digit = [&](int k) { return k < static_cast<int>(kept.size()) ? kept[k] : '0'; };
  for (int k = 0; k < nb; ++k) out += digit(k);
  out += '.';
  out += std::string(nz, '0');
  for (int k = 0; k < na; ++k) out += digit(nb + k);
  return out;
}

std::string ref_record(const std::vector<Element>& el, const std::vector<Item>& items, bool sign_zero) {
  std::string out, cur;
  size_t pos = 0;
  int pending = 0;
  for (const Item& it : items) {
    for (;;) {
      if (pos == el.size()) {
        out += cur + "\n";
        cur.clear();
        pending = 0;
        pos = 0;
      }
      const Element& e = el[pos++];
      if (e.kind == 'x') {
        pending += e.w;
        continue;
      }
      cur += std::string(pending, ' ');
      pending = 0;
      if (e.kind == 'a') cur += ref_text(it.text, e.w);
      if (e.kind == 'i') cur += ref_int(it.i, e.w);
      if (e.kind == 'f') cur += ref_real(it.d, e.w, e.d, sign_zero);
      break;
    }
  }
  return out + cur + "\n";
}

// Input bytes, zeros once they run out.
struct Bytes {
  const uint8_t* p;
  size_t n;
  uint8_t u8() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  uint32_t u32() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = v << 8 | u8();
    return v;
  }
  uint64_t u64() { return static_cast<uint64_t>(u32()) << 32 | u32(); }
};

double pow10(int k) { return std::pow(10.0, k); }

double make_double(Bytes& in, int w, int d) {
  const uint8_t mode = in.u8();
  const bool neg = mode & 0x80;
  double x;
  switch (mode & 3) {
    case 0: {
      uint64_t b = in.u64();
      std::memcpy(&x, &b, sizeof x);
      return x;
    }
    case 1: {  // next to a tie at the d-th decimal
      const int mag = in.u8() % 12;
      const double n = std::floor(static_cast<double>(in.u32()) / 4294967296.0 * pow10(mag));
      x = (n + 0.5) / pow10(d);
      break;
    }
    case 2: {  // next to the overflow edge of the field
      x = pow10(w - d - 1 - (neg ? 1 : 0)) - 0.5 / pow10(d);
      break;
    }
    default: {  // a decimal number of any magnitude
      x = static_cast<double>(in.u32()) * pow10(static_cast<int>(in.u8() % 64) - 40);
      break;
    }
  }
  const int steps = static_cast<int>(in.u8() % 9) - 4;
  for (int k = 0; k < steps; ++k) x = std::nextafter(x, INFINITY);
  for (int k = 0; k > steps; --k) x = std::nextafter(x, -INFINITY);
  return neg ? -x : x;
}

[[noreturn]] void fail(const char* what, const std::string& expected, const std::string& got, const uint8_t* data,
                       size_t size) {
  std::fprintf(stderr, "fuzz_record_writer: %s\nexpected: |%s|\ngot:      |%s|\ninput:", what, expected.c_str(),
               got.c_str());
  for (size_t i = 0; i < size; ++i) std::fprintf(stderr, " %02x", data[i]);
  std::fprintf(stderr, "\n");
  std::abort();
}

void check_real(double x, int w, int d, bool sign_zero, const uint8_t* data, size_t size) {
  std::string fast, exact;
  render_real(fast, x, w, d);
  render_real_exact(exact, x, w, d);
  const std::string want = ref_real(x, w, d, sign_zero);
  char what[160];
  if (static_cast<int>(exact.size()) != w || static_cast<int>(fast.size()) != w) {
    std::snprintf(what, sizeof what, "field width of %a (%.17g) in f%d.%d", x, x, w, d);
    fail(what, want, exact.size() != want.size() ? exact : fast, data, size);
  }
  if (exact != want) {
    std::snprintf(what, sizeof what, "render_real_exact of %a (%.17g) in f%d.%d, sign_zero %d", x, x, w, d,
                  sign_zero);
    fail(what, want, exact, data, size);
  }
  if (fast != exact) {
    std::snprintf(what, sizeof what, "render_real against render_real_exact of %a (%.17g) in f%d.%d, sign_zero %d",
                  x, x, w, d, sign_zero);
    fail(what, exact, fast, data, size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The reference rendering must itself give the writer's tested fields.
  for (const kestrin::fields::RealField& c : kestrin::fields::real_fields) {
    std::string got = ref_real(c.x, c.w, c.d, true);
    if (got != c.text) {
      std::fprintf(stderr, "fuzz_record_writer: reference rendering of %.17g in f%d.%d: |%s|, want |%s|\n", c.x, c.w,
                   c.d, got.c_str(), c.text);
      std::abort();
    }
  }
  reset_writer(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in{data, size};
  const uint8_t head = in.u8();
  const std::string_view desc = descriptors[head % descriptor_count];
  const bool sign_zero = (head & 0x80) == 0;  // on in the tool
  set_sign_zero(sign_zero);
  const std::vector<Element> el = expand(desc);
  const int n_items = 1 + in.u8() % 24;

  std::deque<std::string> texts;  // the items view into these
  std::vector<Item> items;
  size_t pos = 0;
  for (int k = 0; k < n_items; ++k) {
    // The data element that this item will meet.
    while (el[pos % el.size()].kind == 'x') ++pos;
    const Element e = el[pos++ % el.size()];
    if (e.kind == 'a') {
      const int len = 1 + in.u8() % 40;
      std::string t;
      for (int c = 0; c < len; ++c) t += static_cast<char>(in.u8());
      texts.push_back(t);
      items.emplace_back(std::string_view(texts.back()));
      std::string got;
      render_text(got, texts.back(), e.w);
      const std::string want = ref_text(texts.back(), e.w);
      if (got != want || got.size() != (e.w < 0 ? t.size() : static_cast<size_t>(e.w))) fail("render_text", want, got, data, size);
    } else if (e.kind == 'i') {
      const int32_t v = static_cast<int32_t>(in.u32());
      items.emplace_back(v);
      std::string got;
      render_int(got, v, e.w);
      const std::string want = ref_int(v, e.w);
      if (got != want || static_cast<int>(got.size()) != e.w) fail("render_int", want, got, data, size);
    } else {
      const double x = make_double(in, e.w, e.d);
      items.emplace_back(x);
      check_real(x, e.w, e.d, sign_zero, data, size);
      // The same value in an arbitrary field.
      const int w = 1 + in.u8() % 40;
      const int d = 1 + in.u8() % 30;
      check_real(x, w, d, sign_zero, data, size);
    }
  }

  std::string got;
  format_record(got, desc, items);
  const std::string want = ref_record(el, items, sign_zero);
  if (got != want) fail(("format_record " + std::string(desc)).c_str(), want, got, data, size);
  return 0;
}
