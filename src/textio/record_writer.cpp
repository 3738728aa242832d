#include "textio/record_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "textio/line_reader.h"
#include "textio/terminate.h"

namespace kestrin {

namespace {

constexpr std::size_t buffer_size = 8192;

// One output destination with its 8192-byte buffer.
struct Channel {
  int fd = -1;
  int unit = 0;
  std::string_view name;
  bool terminal = false;
  bool cut_pending = false;
  bool read_only = false;
  bool failed = false;  // a write was refused; its bytes are gone
  int last_loc = 0;     // the statement a late write failure is charged to
  std::string buf;
};

struct Element {
  char kind;  // 'a', 'i', 'f', or 'x' for blanks
  int w;      // -1 for a bare a
  int d;
};

struct Descriptor {
  std::string text;
  std::vector<Element> elems;  // repeat counts unrolled
};

struct Writer {
  Channel console;
  Channel report;
  bool sign_zero = false;
  std::vector<Descriptor> cache;
  std::size_t last = 0;
  std::string scratch;
};

Writer& state() {
  static Writer w;
  return w;
}

// Writes out the channel's buffer; returns 0 or the system's error number.
int drain(Channel& c) {
  std::string_view s = c.buf;
  int err = 0;
  while (!s.empty() && !c.failed) {
    ssize_t n = ::write(c.fd, s.data(), s.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      c.failed = true;
      break;
    }
    s.remove_prefix(static_cast<std::size_t>(n));
  }
  c.buf.clear();
  return err;
}

[[noreturn]] void write_failed(const Channel& c, int loc, int err) {
  fatal_input_error(Place{loc, c.unit, c.name}, std::strerror(err));
}

void flush_or_fail(Channel& c, int loc) {
  if (int err = drain(c)) write_failed(c, loc, err);
}

// Hands the complete lines of one record to a channel.
void deliver(Channel& c, int loc, std::string_view lines) {
  if (c.failed) return;
  c.last_loc = loc;
  if (c.terminal) {
    while (!lines.empty()) {
      std::size_t end = lines.find('\n') + 1;
      c.buf.assign(lines.substr(0, end));
      flush_or_fail(c, loc);
      lines.remove_prefix(end);
    }
    return;
  }
  if (c.buf.size() + lines.size() <= buffer_size) {
    c.buf.append(lines);  // the common case: every line fits
    return;
  }
  while (!lines.empty()) {
    std::size_t end = lines.find('\n') + 1;
    std::string_view one = lines.substr(0, end);
    if (c.buf.size() + one.size() > buffer_size) flush_or_fail(c, loc);
    c.buf.append(one);
    lines.remove_prefix(end);
  }
}

void deliver_report(int loc, std::string_view lines) {
  Channel& r = state().report;
  if (r.fd < 0) return;
  if (r.read_only) {
    fatal_input_error(Place{loc, r.unit, r.name}, "Cannot write to file opened for READ");
  }
  deliver(r, loc, lines);
  if (r.cut_pending) {
    // The first record of this run replaces whatever the file held.
    r.cut_pending = false;
    flush_or_fail(r, loc);
    off_t end = ::lseek(r.fd, 0, SEEK_CUR);
    if (end < 0 || ::ftruncate(r.fd, end) != 0) write_failed(r, loc, errno);
  }
}

const std::vector<Element>& parse_descriptor(std::string_view text) {
  Writer& w = state();
  // Records mostly come in runs of one descriptor: try the last one first.
  if (w.last < w.cache.size() && w.cache[w.last].text == text) return w.cache[w.last].elems;
  for (std::size_t k = 0; k < w.cache.size(); ++k) {
    if (w.cache[k].text == text) {
      w.last = k;
      return w.cache[k].elems;
    }
  }
  Descriptor d;
  d.text = std::string(text);
  std::string s;
  for (char ch : text) {
    if (ch == ' ' || ch == '(' || ch == ')') continue;
    s += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  }
  std::size_t i = 0;
  auto number = [&](int fallback) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return fallback;
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
    return v;
  };
  while (i < s.size()) {
    if (s[i] == ',') {
      ++i;
      continue;
    }
    int count = number(1);
    if (i >= s.size()) break;
    char kind = s[i++];
    if (kind == 'x') {
      d.elems.push_back({'x', count, 0});
      continue;
    }
    Element e{kind, number(-1), 0};
    if (kind == 'f' && i < s.size() && s[i] == '.') {
      ++i;
      e.d = number(0);
    }
    for (int k = 0; k < count; ++k) d.elems.push_back(e);
  }
  w.cache.push_back(std::move(d));
  w.last = w.cache.size() - 1;
  return w.cache.back().elems;
}

const char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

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
  char digits[24];
  char* end = digits + sizeof digits;
  int n = u64_digits(units, end);
  int nb = n > d ? n - d : 0;  // digits before the point
  bool sign = negative && (state().sign_zero || units != 0);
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
  if (d > 17 || d < 1) return false;
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bool negative = (bits >> 63) != 0;
  int bexp = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t mant = bits & ((uint64_t{1} << 52) - 1);
  if (bexp == 0x7ff) return false;
  int e = bexp == 0 ? -1074 : bexp - 1075;
  if (bexp != 0) mant |= uint64_t{1} << 52;
  if (e > 0) return false;
  int k = -e;  // |x| = mant / 2^k
  __extension__ typedef unsigned __int128 u128;
  u128 scaled = static_cast<u128>(mant) * pow10_table[d];  // below 2^110
  uint64_t units;
  if (k >= 127) {
    units = 0;  // far below one unit and below the half
  } else {
    u128 q = scaled >> k;
    if (q >= pow10_table[18]) return false;
    units = static_cast<uint64_t>(q);
    if (k > 0) {
      u128 rest = scaled & ((u128{1} << k) - 1);
      u128 half = u128{1} << (k - 1);
      if (rest >= half) {
        ++units;
      } else if (k > 10 && rest >= half - (u128{1} << (k - 10))) {
        return false;  // close below a half: let the 23 digits decide
      }
    }
  }
  lay_out(out, negative, units, w, d);
  return true;
}

void append_field(std::string& out, const Element& e, const Item& item) {
  switch (e.kind) {
    case 'a':
      render_text(out, item.text, e.w);
      break;
    case 'i':
      render_int(out, item.i, e.w);
      break;
    default:
      render_real(out, item.d, e.w, e.d);
      break;
  }
}

}  // namespace

void reset_writer(int console_fd) {
  Writer& w = state();
  if (w.report.fd >= 0) ::close(w.report.fd);
  w.console = Channel{};
  w.console.fd = console_fd;
  w.console.unit = console_unit;
  w.console.name = "stdout";
  w.console.terminal = ::isatty(console_fd) == 1;
  w.report = Channel{};
  w.report.unit = report_unit;
  w.sign_zero = false;
  w.console.buf.reserve(buffer_size);
}

void set_sign_zero(bool on) { state().sign_zero = on; }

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
  char buf[16];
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
  char dig[23];
  int E = 0;
  if (m == 0.0) {
    std::memset(dig, '0', sizeof dig);
  } else {
    char buf[64];
    int len = std::snprintf(buf, sizeof buf, "%.22e", m);
    int n = 0;
    int i = 0;
    for (; i < len && buf[i] != 'e'; ++i) {
      if (buf[i] >= '0' && buf[i] <= '9' && n < 23) dig[n++] = buf[i];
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
  if (p >= 1 && p <= 22) {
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
    kept.assign(dig, 23);
  }
  bool all_zero = kept.find_first_not_of('0') == std::string::npos;
  bool sign = s && (state().sign_zero || !all_zero);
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

void format_record(std::string& out, std::string_view descriptor, std::span<const Item> items) {
  const std::vector<Element>& elems = parse_descriptor(descriptor);
  std::size_t pos = 0;
  int pending = 0;
  for (const Item& item : items) {
    std::size_t scanned = 0;
    for (;;) {
      if (pos == elems.size()) {
        // Items outlast the descriptor: a new line, from the first element.
        out += '\n';
        pos = 0;
        pending = 0;
      }
      if (++scanned > 2 * elems.size() + 2) return;  // a descriptor without data fields
      const Element& e = elems[pos++];
      if (e.kind == 'x') {
        pending += e.w;
        continue;
      }
      out.append(static_cast<std::size_t>(pending), ' ');
      pending = 0;
      append_field(out, e, item);
      break;
    }
  }
  out += '\n';
}

void write_record(Dest dest, int loc, std::string_view descriptor, std::initializer_list<Item> items) {
  std::string& s = state().scratch;
  s.clear();
  format_record(s, descriptor, items);
  if (dest == Dest::report) {
    deliver_report(loc, s);
  } else {
    deliver(state().console, loc, s);
  }
}

void write_record_both(int report_loc, int console_loc, std::string_view descriptor,
                       std::initializer_list<Item> items) {
  std::string& s = state().scratch;
  s.clear();
  format_record(s, descriptor, items);
  deliver_report(report_loc, s);
  deliver(state().console, console_loc, s);
}

void write_free_line(int loc, std::string_view text) {
  std::string& s = state().scratch;
  s.assign(1, ' ');
  s.append(text);
  s += '\n';
  deliver(state().console, loc, s);
}

void open_report(int loc) {
  Channel& r = state().report;
  const char* name = report_name.data();
  // Read-write first; read-only where writing is refused; write-only where
  // reading is refused. Each creates the file when it is missing.
  int fd = ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  bool read_only = false;
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    fd = ::open(name, O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    read_only = fd >= 0;
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
      fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    }
  }
  Place where{loc, report_unit, ""};
  if (fd < 0) {
    int err = errno;
    std::string n(report_name);
    if (err == ENOENT) fatal_input_error(where, "File '" + n + "' does not exist");
    if (err == EACCES || err == EPERM) {
      fatal_input_error(where, "Permission denied trying to open file '" + n + "'");
    }
    if (err == EISDIR) fatal_input_error(where, "'" + n + "' is a directory");
    fatal_input_error(where, std::strerror(err));
  }
  struct stat st{};
  if (::fstat(fd, &st) == 0) {
    uint64_t dev = 0, ino = 0;
    if (structure_file_id(dev, ino) && dev == st.st_dev && ino == st.st_ino) {
      ::close(fd);
      fatal_input_error(where, "File already opened in another unit");
    }
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      fatal_input_error(where, "'" + std::string(report_name) + "' is a directory");
    }
  }
  r.fd = fd;
  r.name = report_name;
  r.read_only = read_only;
  r.terminal = false;
  r.failed = false;
  r.cut_pending = S_ISREG(st.st_mode) && st.st_size > 0;  // a device or pipe has nothing to cut
  r.last_loc = loc;
  r.buf.clear();
  r.buf.reserve(buffer_size);
}

void close_report(int loc) {
  Channel& r = state().report;
  if (r.fd < 0) return;
  int err = drain(r);
  ::close(r.fd);
  r.fd = -1;
  if (err) write_failed(r, loc, err);
}

void write_stop_text(std::string_view text) {
  std::string s = "STOP ";
  s.append(text);
  s += '\n';
  std::string_view v = s;
  while (!v.empty()) {
    ssize_t n = ::write(2, v.data(), v.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    v.remove_prefix(static_cast<std::size_t>(n));
  }
}

int finish_output(int status) {
  Writer& w = state();
  if (int err = drain(w.console)) {
    write_fatal_report(Place{w.console.last_loc, w.console.unit, w.console.name}, std::strerror(err));
    status = 2;
  }
  if (w.report.fd >= 0) {
    int err = drain(w.report);
    ::close(w.report.fd);
    w.report.fd = -1;
    if (err) {
      write_fatal_report(Place{w.report.last_loc, w.report.unit, w.report.name}, std::strerror(err));
      status = 2;
    }
  }
  return status;
}

}  // namespace kestrin
