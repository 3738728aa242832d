#include "textio/terminate.h"

#include <unistd.h>

#include <cerrno>

#include "textio/record_writer.h"

namespace kestrin {

namespace {

void write_all(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t n = ::write(fd, s.data(), s.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to complain to
    }
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string format_fatal_report(const Place& where, std::string_view message) {
  std::string out = "At line " + std::to_string(where.loc) + " of file kestrin";
  if (where.unit >= 0) {
    out += " (unit = " + std::to_string(where.unit) + ", file = '";
    out += where.file;
    out += "')";
  }
  out += "\nOstrel runtime error: ";
  out += message;
  out += '\n';
  return out;
}

void orderly_stop(int status) { throw RunEnd{status}; }

void stop_with_text(std::string_view text, int status) {
  write_stop_text(text);
  throw RunEnd{status};
}

void write_fatal_report(const Place& where, std::string_view message) {
  std::string report = format_fatal_report(where, message);
  std::size_t cut = report.find('\n') + 1;
  // Each line goes out on its own as soon as it is formed.
  write_all(2, std::string_view(report).substr(0, cut));
  write_all(2, std::string_view(report).substr(cut));
}

void fatal_input_error(const Place& where, std::string_view message) {
  write_fatal_report(where, message);
  throw RunEnd{2};
}

}  // namespace kestrin
