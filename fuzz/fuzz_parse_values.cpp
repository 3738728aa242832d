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
//  - a first item that is a plain number is converted like strtod does (the
//    correctly rounded result), a first plain word fills a text target.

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

[[noreturn]] void fail(const char* what, std::string_view span) {
  std::fprintf(stderr, "fuzz_parse_values: %s\nspan (%zu bytes):", what, span.size());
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

bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_separator(unsigned char c) { return is_blank(c) || c == ',' || c == ';' || c == '/'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The first item of the span when it is a plain number in the list syntax,
// rewritten for strtod; empty when it is anything else. `no_digit` is set
// for a mantissa without digits ("." or "+."), which reads as zero.
std::string plain_number(std::string_view s, bool& no_digit) {
  size_t i = 0;
  while (i < s.size() && is_blank(static_cast<unsigned char>(s[i]))) ++i;
  size_t start = i;
  std::string out;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
  size_t digits = 0, points = 0;
  while (i < s.size() && (is_digit(static_cast<unsigned char>(s[i])) || s[i] == '.')) {
    if (s[i] == '.') {
      if (++points > 1) return {};
    } else {
      ++digits;
    }
    out += s[i++];
  }
  if (digits == 0 && points == 0) return {};
  if (i == start) return {};
  no_digit = digits == 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D' || s[i] == '+' || s[i] == '-')) {
    out += 'e';
    if (s[i] != '+' && s[i] != '-') ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) out += s[i++];
    size_t exp_digits = 0;
    while (i < s.size() && is_digit(static_cast<unsigned char>(s[i]))) {
      out += s[i++];
      ++exp_digits;
    }
    if (exp_digits == 0) return {};
  }
  if (i < s.size() && !is_separator(static_cast<unsigned char>(s[i]))) return {};
  return out;
}

// The first item when it is an unquoted word without "*": what a text target
// receives.
bool plain_word(std::string_view s, std::string& word) {
  size_t i = 0;
  while (i < s.size() && is_blank(static_cast<unsigned char>(s[i]))) ++i;
  if (i == s.size()) return false;
  char c = s[i];
  if (c == '\'' || c == '"' || c == ',' || c == ';' || c == '/') return false;
  size_t j = i;
  while (j < s.size() && !is_separator(static_cast<unsigned char>(s[j]))) {
    if (s[j] == '*') return false;
    ++j;
  }
  word.assign(s.substr(i, j - i));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int n = 1 + (data[0] & 7);
  const unsigned kinds = data[1];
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

  // First item: a plain number into a double target, or a plain word into a
  // text target.
  if (!(kinds & 1u)) {
    bool no_digit = false;
    std::string num = plain_number(span, no_digit);
    if (!num.empty()) {
      if (bits_of(alone.real[0]) == untouched_bits) fail("a plain number as first item is not stored", span);
      double want = no_digit ? 0.0 : std::strtod(num.c_str(), nullptr);
      if (no_digit ? alone.real[0] != 0.0 : bits_of(alone.real[0]) != bits_of(want)) {
        std::fprintf(stderr, "normalised \"%s\": expected %.17g (%016llx), got %.17g (%016llx)\n", num.c_str(), want,
                     static_cast<unsigned long long>(bits_of(want)), alone.real[0],
                     static_cast<unsigned long long>(bits_of(alone.real[0])));
        fail("a plain number as first item is converted wrongly", span);
      }
    }
  } else {
    std::string word;
    if (plain_word(span, word)) {
      char want[text_width];
      for (int i = 0; i < text_width; ++i) want[i] = i < static_cast<int>(word.size()) ? word[i] : ' ';
      if (std::memcmp(want, alone.text[0], text_width) != 0) {
        std::fprintf(stderr, "expected \"%.2s\", got \"%.2s\"\n", want, alone.text[0]);
        fail("a plain word as first item fills the text target wrongly", span);
      }
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Hexadecimal is not a number of the list syntax.
  double x = 0;
  if (parse_one("0x1p3", x) != Outcome::error) fail("hexadecimal accepted", "0x1p3");
  return 0;
}
