// Value-list parser on arbitrary spans and target lists.
//
// Input: byte 0 gives the number of targets (low 3 bits, plus one), byte 1
// marks which of them are 2-byte texts (bit set) rather than doubles; the
// rest is the span. Every statement requests the status, so nothing may end
// the run. Checked:
//  - outcome and status agree (ok leaves 0, end gives -1, error gives 5010);
//  - the span parsed alone and parsed out of a wider text with hostile bytes
//    around it give the same result (the columns bound the parse);
//  - every finite double that came out, printed with %.17g (and in the
//    D-exponent and letterless-exponent forms), reads back to the same bits;
//  - every target and the outcome agree with a plain reading of the list
//    rules written here, with strtod (correctly rounded) for the numbers.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "textio/line_reader.h"

using namespace kestrin;

namespace {

constexpr int text_width = 2;
constexpr int max_targets = 8;
// A NaN payload that no conversion produces: marks a target left alone.
constexpr uint64_t untouched_bits = 0x7ffc'dead'beef'0001ULL;

struct Result {
  Outcome outcome;
  int32_t status;
  char text[max_targets][text_width];
  double real[max_targets];
};

int cur_n;
unsigned cur_kinds;

[[noreturn]] void fail(const char* what, std::string_view span) {
  std::fprintf(stderr, "fuzz_parse_values: %s\ntargets: %d, text targets (bits): %02x\nspan (%zu bytes):", what,
               cur_n, cur_kinds, span.size());
  for (unsigned char c : span) std::fprintf(stderr, " %02x", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

uint64_t bits_of(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

double from_bits(uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

Result parse(std::string_view text, int first, int last, int n, unsigned kinds) {
  Result r{};
  std::vector<Target> targets;
  for (int k = 0; k < n; ++k) {
    std::memset(r.text[k], '#', text_width);
    r.real[k] = from_bits(untouched_bits);
    if (kinds & (1u << k))
      targets.push_back(Target::of_text(r.text[k], text_width));
    else
      targets.push_back(Target::of_real(&r.real[k]));
  }
  r.status = 0;
  r.outcome = parse_values(text, first, last, targets, 38, handle_status, &r.status);
  return r;
}

bool same(const Result& a, const Result& b, int n) {
  if (a.outcome != b.outcome || a.status != b.status) return false;
  for (int k = 0; k < n; ++k) {
    if (std::memcmp(a.text[k], b.text[k], text_width) != 0) return false;
    if (bits_of(a.real[k]) != bits_of(b.real[k])) return false;
  }
  return true;
}

// One double target on a span: outcome and value.
Outcome parse_one(std::string_view span, double& out) {
  int32_t status = 0;
  Target t = Target::of_real(&out);
  Outcome o = parse_values(span, 1, static_cast<int>(span.size()), {&t, 1}, 38, handle_status, &status);
  if (o == Outcome::ok && status != 0) fail("round trip: ok with a status", span);
  return o;
}

void check_round_trip(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", x);
  std::vector<std::string> forms{buf};
  std::snprintf(buf, sizeof buf, "%.17e", x);
  std::string e = buf;
  std::string d = e, letterless = e;
  size_t at = e.find('e');
  d[at] = 'D';
  letterless.erase(at, 1);  // "1.5e-03" -> "1.5-03": a signed exponent needs no letter
  forms.push_back(d);
  forms.push_back(letterless);
  forms.push_back("  " + e + " ,9");
  for (const std::string& f : forms) {
    double back = from_bits(untouched_bits);
    if (parse_one(f, back) != Outcome::ok) fail("round trip: a printed double does not parse", f);
    if (bits_of(back) != bits_of(x)) {
      std::fprintf(stderr, "expected bits %016llx, got %016llx\n",
                   static_cast<unsigned long long>(bits_of(x)),
                   static_cast<unsigned long long>(bits_of(back)));
      fail("round trip: a printed double reads back to other bits", f);
    }
  }
}

bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }
bool is_line_end(unsigned char c) { return c == '\r' || c == '\n'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The free-form list read straight from the rules, as a second opinion.
// `unsettled` is set where the rules leave the result open (a comma,
// semicolon or slash after a CR or LF; a point or sign before "*"; a
// repeated value that starts with a repeat count of its own); such spans are
// not compared.
struct Model {
  std::string_view s;
  size_t i = 0;
  bool unsettled = false;

  bool at_end() const { return i >= s.size(); }
  unsigned char peek(size_t ahead = 0) const { return i + ahead < s.size() ? s[i + ahead] : 0; }
  bool separator_at(size_t k) const {
    if (k >= s.size()) return true;
    unsigned char c = s[k];
    return is_blank(c) || is_line_end(c) || c == ',' || c == ';' || c == '/';
  }
  void skip_blanks() {
    while (!at_end() && is_blank(peek())) ++i;
  }

  enum class Kind { none, text, real };
  struct Value {
    Kind kind = Kind::none;  // none: a null value
    std::string text;
    double real = 0;
    bool zero_without_digits = false;
  };

  // Reads a text item; false with `end` set when the span ends inside a
  // quote, false without it for a malformed item.
  bool text_item(Value& v, bool& end) {
    v.kind = Kind::text;
    unsigned char q = peek();
    if (q == '\'' || q == '"') {
      ++i;
      for (;;) {
        if (at_end()) {
          end = true;
          return false;
        }
        unsigned char c = peek();
        if (c == q) {
          if (peek(1) == q && i + 1 < s.size()) {
            v.text += static_cast<char>(q);
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (!is_line_end(c)) v.text += static_cast<char>(c);
        ++i;
      }
      return separator_at(i) || peek() == '!';
    }
    while (!separator_at(i)) v.text += s[i++];
    return true;
  }

  bool real_item(Value& v) {
    v.kind = Kind::real;
    size_t b = i;
    while (!separator_at(i)) ++i;
    std::string_view t = s.substr(b, i - b);
    std::string u;
    for (char c : t) u += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    std::string_view w = u;
    bool neg = false;
    if (!w.empty() && (w[0] == '+' || w[0] == '-')) {
      neg = w[0] == '-';
      w.remove_prefix(1);
    }
    if (w == "inf" || w == "infinity") {
      v.real = neg ? -INFINITY : INFINITY;
      return true;
    }
    if (w == "nan") {
      v.real = NAN;
      return true;
    }
    size_t k = 0, digits = 0, points = 0;
    std::string num = neg ? "-" : "";
    while (k < w.size() && (is_digit(w[k]) || w[k] == '.')) {
      if (w[k] == '.' && ++points > 1) return false;
      if (w[k] != '.') ++digits;
      num += w[k++];
    }
    if (k == 0) {
      if (t.find('*') != std::string_view::npos) unsettled = true;
      return false;
    }
    if (k < w.size()) {
      char c = w[k];
      if (c == '*') {
        unsettled = true;  // ".5*2", "-2*3"
        return false;
      }
      if (c == 'e' || c == 'd') ++k;
      else if (c != '+' && c != '-') return false;
      num += 'e';
      if (k < w.size() && (w[k] == '+' || w[k] == '-')) num += w[k++];
      size_t exp_digits = 0;
      while (k < w.size() && is_digit(w[k])) {
        num += w[k++];
        ++exp_digits;
      }
      if (exp_digits == 0 || k != w.size()) {
        if (w.find('*') != std::string_view::npos) unsettled = true;
        return false;
      }
    }
    if (digits == 0) {
      v.real = 0;
      v.zero_without_digits = true;
      return true;
    }
    v.real = std::strtod(num.c_str(), nullptr);
    return true;
  }

  // Step 8: the separator after an item.
  bool consume_separator() {
    skip_blanks();
    if (at_end()) return false;
    unsigned char c = peek();
    if (c == ',' || c == ';') {
      ++i;
      skip_blanks();
    } else if (c == '/') {
      ++i;
      return true;
    } else if (is_line_end(c)) {
      ++i;
      note_mark_after_line_end();
    }
    return false;
  }

  void note_mark_after_line_end() {
    size_t j = i;
    while (j < s.size() && (is_blank(s[j]) || is_line_end(s[j]))) ++j;
    if (j < s.size() && (s[j] == ',' || s[j] == ';' || s[j] == '/')) unsettled = true;
  }

  struct Out {
    Outcome outcome = Outcome::ok;
    std::vector<Value> got;  // per target; kind none: kept its value
  };

  Out run(int n, unsigned kinds) {
    Out o;
    o.got.resize(n);
    bool closed = false;
    long rem = 0;
    Value rep;
    for (int k = 0; k < n; ++k) {
      const bool want_text = kinds & (1u << k);
      if (rem > 0) {
        --rem;
        if (rep.kind != Kind::none && (rep.kind == Kind::text) != want_text) {
          o.outcome = Outcome::error;
          return o;
        }
        o.got[k] = rep;
        continue;
      }
      if (closed) continue;
      while (!at_end() && (is_blank(peek()) || is_line_end(peek()))) {
        if (is_line_end(peek())) note_mark_after_line_end();
        ++i;
      }
      if (at_end()) {
        o.outcome = Outcome::end;
        return o;
      }
      unsigned char c = peek();
      if (c == ',' || c == ';') {
        ++i;
        skip_blanks();
        continue;
      }
      if (c == '/') {
        ++i;
        closed = true;
        continue;
      }
      // A repeat count: digits and "*".
      size_t j = i;
      while (j < s.size() && is_digit(s[j])) ++j;
      if (j > i && j < s.size() && s[j] == '*') {
        long r = 0;
        for (size_t d = i; d < j; ++d) r = std::min(r * 10 + (s[d] - '0'), 1'000'000'000L);
        if (r == 0 || r > 200'000'000) {
          o.outcome = Outcome::error;
          return o;
        }
        i = j + 1;
        Value v;
        if (!separator_at(i)) {
          size_t d = i;
          while (d < s.size() && is_digit(s[d])) ++d;
          if (d > i && d < s.size() && s[d] == '*') unsettled = true;
          bool end = false;
          bool ok = want_text ? text_item(v, end) : real_item(v);
          if (!ok) {
            o.outcome = end ? Outcome::end : Outcome::error;
            return o;
          }
        }
        o.got[k] = v;
        rep = v;
        rem = r - 1;
        if (consume_separator()) closed = true;
        continue;
      }
      Value v;
      bool end = false;
      bool ok = want_text ? text_item(v, end) : real_item(v);
      if (!ok) {
        o.outcome = end ? Outcome::end : Outcome::error;
        return o;
      }
      o.got[k] = v;
      if (consume_separator()) closed = true;
    }
    return o;
  }
};

void compare_with_model(const Result& got, std::string_view span, int n, unsigned kinds) {
  Model m{span};
  Model::Out want = m.run(n, kinds);
  if (m.unsettled) return;
  if (want.outcome != got.outcome) {
    static const char* const names[] = {"ok", "end", "error"};
    std::fprintf(stderr, "expected outcome %s, got %s\n", names[static_cast<int>(want.outcome)],
                 names[static_cast<int>(got.outcome)]);
    fail("the outcome differs from the list rules", span);
  }
  for (int k = 0; k < n; ++k) {
    const Model::Value& v = want.got[k];
    const bool text = kinds & (1u << k);
    if (text) {
      char w[text_width];
      if (v.kind == Model::Kind::none) {
        std::memset(w, '#', text_width);
      } else {
        for (int c = 0; c < text_width; ++c) w[c] = c < static_cast<int>(v.text.size()) ? v.text[c] : ' ';
      }
      if (std::memcmp(w, got.text[k], text_width) != 0) {
        std::fprintf(stderr, "target %d: expected \"%.2s\", got \"%.2s\"\n", k + 1, w, got.text[k]);
        fail("a text target differs from the list rules", span);
      }
      continue;
    }
    const double x = got.real[k];
    bool same_value;
    if (v.kind == Model::Kind::none) same_value = bits_of(x) == untouched_bits;
    else if (std::isnan(v.real)) same_value = std::isnan(x) && bits_of(x) != untouched_bits;
    else if (v.zero_without_digits) same_value = x == 0;
    else same_value = bits_of(x) == bits_of(v.real);
    if (!same_value) {
      std::fprintf(stderr, "target %d: expected %s%.17g, got %.17g (%016llx)\n", k + 1,
                   v.kind == Model::Kind::none ? "untouched " : "", v.real, x,
                   static_cast<unsigned long long>(bits_of(x)));
      fail("a double target differs from the list rules", span);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int n = 1 + (data[0] & 7);
  const unsigned kinds = data[1];
  cur_n = n;
  cur_kinds = kinds & ((1u << n) - 1);
  // Exact-size copy, so a read past the last column trips the address checks.
  std::vector<char> own(data + 2, data + size);
  std::string_view span(own.data(), own.size());
  const int len = static_cast<int>(span.size());

  Result alone = parse(span, 1, len, n, kinds);
  switch (alone.outcome) {
    case Outcome::ok:
      if (alone.status != 0) fail("ok with a non-zero status", span);
      break;
    case Outcome::end:
      if (alone.status != code_end) fail("end without status -1", span);
      break;
    case Outcome::error:
      if (alone.status != code_bad_item) fail("error without status 5010", span);
      break;
  }

  // The same columns inside a wider text whose neighbours would change the
  // result if the parser looked at them.
  static const char* const guards[] = {"9,'\"*/ 1.5e", "\t7 x "};
  for (const char* g : guards) {
    std::string wide = std::string(g) + std::string(span) + "3*1.0'abc 4";
    int first = static_cast<int>(std::strlen(g)) + 1;
    Result inside = parse(wide, first, first + len - 1, n, kinds);
    if (!same(alone, inside, n)) fail("the columns around the span change the result", span);
  }

  // Every double that came out reads back from its printed forms.
  for (int k = 0; k < n; ++k) {
    if (kinds & (1u << k)) continue;
    double x = alone.real[k];
    if (bits_of(x) == untouched_bits) continue;
    if (std::isfinite(x)) {
      check_round_trip(x);
    } else if (std::isinf(x)) {
      double back = 0;
      if (parse_one(x > 0 ? "inf" : "-Infinity", back) != Outcome::ok || back != x)
        fail("infinity does not read back", span);
    }
  }

  compare_with_model(alone, span, n, kinds);
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Hexadecimal is not a number of the list syntax.
  double x = 0;
  if (parse_one("0x1p3", x) != Outcome::error) fail("hexadecimal accepted", "0x1p3");
  return 0;
}
