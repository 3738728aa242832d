#include "textio/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "textio/posix_io.h"
#include "textio/terminate.h"

namespace kestrin {

namespace {

// The outcome of a statement, and what its handling makes of it.
Outcome settle(Outcome o, int32_t code, std::string_view message, const Place& where, Handling h,
               int32_t* status) {
  bool handled = h.status || (o == Outcome::end ? h.end : h.error);
  if (!handled) fatal_input_error(where, message);
  if (h.status && status) *status = code;
  return o;
}

// What next_byte gives in place of a byte.
constexpr int byte_end = -1;     // no byte is left
constexpr int byte_failed = -2;  // the read failed; the error number is in `err`

// ---- free-form value lists -------------------------------------------------

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_separator(int c) { return c < 0 || is_blank(c) || c == ',' || c == ';' || c == '/'; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The largest repeat count a list accepts; a larger one is the overflow error.
constexpr int max_repeat = 200000000;

struct Span {
  const unsigned char* p;
  int n;
  int i = 0;
  int peek() const { return i < n ? p[i] : -1; }  // -1: past the span's end
};

struct Value {
  bool is_text = false;
  std::string text;
  double real = 0.0;
};

enum class ItemResult { ok, end, bad };

bool equal_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    char c = a[k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[k]) return false;
  }
  return true;
}

// Decimal exponents beyond which a value is infinite or zero whatever its
// digits: doubles span about 10^-324 to 10^308.
constexpr long long decimal_range = 400;
// Exponent digits stop accumulating here: the value is then past
// decimal_range anyway, and the sum cannot overflow.
constexpr long long exponent_clamp = 100000000;

// Converts a token that is already known to be digits with at most one point,
// with its exponent, to the nearest double (ties to even), whatever the locale.
double to_double(bool negative, std::string_view mantissa, long long exp10) {
  std::string digits;
  long long scale = exp10;
  bool after_point = false;
  for (char c : mantissa) {
    if (c == '.') {
      after_point = true;
      continue;
    }
    if (digits.empty() && c == '0') {
      if (after_point) --scale;
      continue;
    }
    digits += c;
    if (after_point) --scale;
  }
  double v = 0.0;
  if (!digits.empty()) {
    long long top = scale + static_cast<long long>(digits.size());
    if (top > decimal_range) {
      v = std::numeric_limits<double>::infinity();
    } else if (top < -decimal_range) {
      v = 0.0;
    } else {
      std::string s = digits + "e" + std::to_string(scale);
      auto r = std::from_chars(s.data(), s.data() + s.size(), v);
      if (r.ec == std::errc::result_out_of_range) {
        v = top > 0 ? std::numeric_limits<double>::infinity() : 0.0;
      }
    }
  }
  return negative ? -v : v;
}

// A double item: the bytes up to the next separator must form one number.
ItemResult read_real(Span& sp, double& out) {
  int start = sp.i;
  while (!is_separator(sp.peek())) ++sp.i;
  std::string_view tok(reinterpret_cast<const char*>(sp.p) + start, static_cast<std::size_t>(sp.i - start));
  std::size_t k = 0;
  bool negative = false;
  if (k < tok.size() && (tok[k] == '+' || tok[k] == '-')) negative = tok[k++] == '-';
  std::string_view rest = tok.substr(k);
  if (equal_ci(rest, "inf") || equal_ci(rest, "infinity")) {
    out = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return ItemResult::ok;
  }
  if (equal_ci(rest, "nan")) {
    out = std::numeric_limits<double>::quiet_NaN();
    return ItemResult::ok;
  }
  std::size_t m0 = k;
  bool point = false;
  while (k < tok.size() && (is_digit(tok[k]) || (tok[k] == '.' && !point))) {
    if (tok[k] == '.') point = true;
    ++k;
  }
  std::string_view mantissa = tok.substr(m0, k - m0);
  if (mantissa.empty()) return ItemResult::bad;
  long long exp10 = 0;
  if (k < tok.size()) {
    char c = tok[k];
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D') ++k;
    else if (c != '+' && c != '-') return ItemResult::bad;
    bool exp_negative = false;
    if (k < tok.size() && (tok[k] == '+' || tok[k] == '-')) exp_negative = tok[k++] == '-';
    if (k == tok.size()) return ItemResult::bad;
    for (; k < tok.size(); ++k) {
      if (!is_digit(tok[k])) return ItemResult::bad;
      if (exp10 < exponent_clamp) exp10 = exp10 * 10 + (tok[k] - '0');
    }
    if (exp_negative) exp10 = -exp10;
  }
  out = to_double(negative, mantissa, exp10);
  return ItemResult::ok;
}

// A text item: quoted, or every byte up to the next separator.
ItemResult read_text(Span& sp, std::string& out, bool& bad_quote) {
  out.clear();
  int q = sp.peek();
  if (q == '\'' || q == '"') {
    ++sp.i;
    for (;;) {
      int c = sp.peek();
      if (c < 0) return ItemResult::end;
      ++sp.i;
      if (c == q) {
        if (sp.peek() == q) {
          out += static_cast<char>(q);
          ++sp.i;
          continue;
        }
        int after = sp.peek();
        if (!is_separator(after) && after != '!') {
          bad_quote = true;
          return ItemResult::bad;
        }
        return ItemResult::ok;
      }
      if (c == '\r' || c == '\n') continue;
      out += static_cast<char>(c);
    }
  }
  while (!is_separator(sp.peek())) out += static_cast<char>(sp.p[sp.i++]);
  return ItemResult::ok;
}

void assign(const Target& t, const Value& v) {
  if (t.text) {
    std::size_t w = static_cast<std::size_t>(t.width);
    std::memset(t.text, ' ', w);
    std::memcpy(t.text, v.text.data(), v.text.size() < w ? v.text.size() : w);
  } else {
    *t.real = v.real;
  }
}

// Consumes the separator that ends an item.
void end_item(Span& sp, bool& closed) {
  while (is_blank(sp.peek())) ++sp.i;
  int c = sp.peek();
  if (c == ',' || c == ';') {
    ++sp.i;
    while (is_blank(sp.peek())) ++sp.i;
  } else if (c == '/') {
    ++sp.i;
    closed = true;
  }
}

}  // namespace

std::string fetch_argument(int argc, char** argv, int k, int width) {
  std::string out(static_cast<std::size_t>(width > 0 ? width : 0), ' ');
  if (k >= 0 && k < argc && argv[k]) {
    const std::string_view a(argv[k]);
    std::memcpy(out.data(), a.data(), a.size() < out.size() ? a.size() : out.size());
  }
  return out;
}

LineReader::LineReader() { line_.fill(' '); }

LineReader::LineReader(std::string_view bytes, std::string name) : name_(std::move(name)) {
  line_.fill(' ');
  data_ = reinterpret_cast<const unsigned char*>(bytes.data());
  len_ = bytes.size();
}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool LineReader::file_id(uint64_t& dev, uint64_t& ino) const {
  if (fd_ < 0) return false;
  dev = dev_;
  ino = ino_;
  return true;
}

void LineReader::open_file(std::string_view name80, int loc) {
  std::string_view trimmed = name80;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  std::string name(trimmed);
  // Read only, and never created: a mistyped name must not leave a file behind.
  Place where{loc, structure_unit, ""};
  int fd = name.find('\0') == std::string::npos ? ::open(name.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  if (fd < 0) {
    // A name holding a NUL byte names no file the system could open.
    int err = name.find('\0') == std::string::npos ? errno : ENOENT;
    fatal_input_error(where, open_error_message(name, err));
  }
  struct stat st{};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    fatal_input_error(where, open_error_message(name, EISDIR));
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  name_ = std::move(name);
  past_end_ = false;
  data_ = buf_.data();
  pos_ = len_ = 0;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
}

// Next byte, or byte_end or byte_failed. A file refills the buffer; bytes in
// memory are one block, taken whole.
int LineReader::next_byte(int& err) {
  if (pos_ == len_) {
    if (fd_ < 0) return byte_end;
    ssize_t n = read_some(fd_, buf_.data(), buf_.size(), err);
    if (n < 0) return byte_failed;
    pos_ = 0;
    len_ = static_cast<std::size_t>(n);
    if (n == 0) return byte_end;
  }
  return data_[pos_++];
}

int LineReader::peek_byte(int& err) {
  int c = next_byte(err);
  if (c >= 0) --pos_;
  return c;
}

Outcome LineReader::fail(Outcome o, int32_t code, std::string_view message, int loc, Handling h,
                         int32_t* status) const {
  return settle(o, code, message, Place{loc, structure_unit, name_}, h, status);
}

bool LineReader::at_file_end() {
  if (past_end_) return true;
  int err = 0;
  return peek_byte(err) == byte_end;
}

Outcome LineReader::read_line(int loc, Handling h, int32_t* status) {
  if (past_end_) return fail(Outcome::error, code_past_end, "Read past ENDFILE record", loc, h, status);
  int err = 0;
  int c = next_byte(err);
  if (c == byte_end) {
    past_end_ = true;
    return fail(Outcome::end, code_end, "End of file", loc, h, status);
  }
  char data[line_width];
  int n = 0;
  for (;;) {
    if (c == byte_failed) return fail(Outcome::error, err, std::strerror(err), loc, h, status);
    if (c == byte_end || c == '\n') break;
    if (c == '\r') {
      int d = peek_byte(err);
      if (d == '\n') ++pos_;
      break;
    }
    data[n++] = static_cast<char>(c);
    if (n == line_width) {
      // The rest of a long line is skipped; here a CR is an ordinary byte.
      do {
        c = next_byte(err);
      } while (c >= 0 && c != '\n');
      if (c == byte_failed) return fail(Outcome::error, err, std::strerror(err), loc, h, status);
      break;
    }
    c = next_byte(err);
  }
  std::memcpy(line_.data(), data, static_cast<std::size_t>(n));
  std::memset(line_.data() + n, ' ', static_cast<std::size_t>(line_width - n));
  return Outcome::ok;
}

Outcome parse_values(std::string_view text, int first, int last, std::span<const Target> targets, int loc,
                     Handling h, int32_t* status) {
  int a = first < 1 ? 1 : first;
  int b = last > static_cast<int>(text.size()) ? static_cast<int>(text.size()) : last;
  Span sp{reinterpret_cast<const unsigned char*>(text.data()) + (a - 1), b >= a ? b - a + 1 : 0};
  Place where{loc};

  bool closed = false;
  int repeat_left = 0;
  bool repeat_null = false;
  Value repeated;
  Value v;
  for (std::size_t ti = 0; ti < targets.size(); ++ti) {
    const Target& t = targets[ti];
    int item = static_cast<int>(ti) + 1;
    auto fail = [&](const std::string& message) {
      return settle(Outcome::error, code_bad_item, message, where, h, status);
    };
    if (repeat_left > 0) {
      --repeat_left;
      if (repeat_null) continue;
      if (repeated.is_text != (t.text != nullptr)) {
        return fail(std::string("Read type ") + (repeated.is_text ? "CHARACTER" : "REAL") + " where " +
                    (t.text ? "CHARACTER" : "REAL") + " was expected for item " + std::to_string(item));
      }
      assign(t, repeated);
      continue;
    }
    if (closed) continue;
    while (is_blank(sp.peek())) ++sp.i;
    int c = sp.peek();
    if (c < 0) return settle(Outcome::end, code_end, "End of file", where, h, status);
    if (c == ',' || c == ';') {
      ++sp.i;
      while (is_blank(sp.peek())) ++sp.i;
      continue;
    }
    if (c == '/') {
      ++sp.i;
      closed = true;
      continue;
    }
    // Digits directly followed by "*" are a repeat count.
    int j = sp.i;
    while (j < sp.n && is_digit(sp.p[j])) ++j;
    int count = 0;
    if (j > sp.i && j < sp.n && sp.p[j] == '*') {
      long long r = 0;
      for (int k = sp.i; k < j; ++k) {
        r = r * 10 + (sp.p[k] - '0');
        if (r > max_repeat) break;
      }
      if (r == 0) return fail("Zero repeat count in item " + std::to_string(item) + " of list input");
      if (r > max_repeat) return fail("Repeat count overflow in item " + std::to_string(item) + " of list input");
      count = static_cast<int>(r);
      sp.i = j + 1;
      if (is_separator(sp.peek())) {
        repeat_null = true;
        repeat_left = count - 1;
        end_item(sp, closed);
        continue;
      }
    }
    v.is_text = t.text != nullptr;
    if (v.is_text) {
      bool bad_quote = false;
      ItemResult r = read_text(sp, v.text, bad_quote);
      if (r == ItemResult::end) return settle(Outcome::end, code_end, "End of file", where, h, status);
      if (r == ItemResult::bad) return fail("Invalid string input in item " + std::to_string(item));
    } else if (read_real(sp, v.real) != ItemResult::ok) {
      return fail("Bad real number in item " + std::to_string(item) + " of list input");
    }
    assign(t, v);
    if (count > 1) {
      repeat_null = false;
      repeat_left = count - 1;
      repeated = v;
    }
    end_item(sp, closed);
  }
  return Outcome::ok;
}

bool texts_equal(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  if (std::memcmp(a.data(), b.data(), n) != 0) return false;
  std::string_view rest = a.size() > n ? a.substr(n) : b.substr(n);
  return rest.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace kestrin
