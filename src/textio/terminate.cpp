#include "textio/terminate.h"

#include "textio/record_writer.h"

namespace kestrin {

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

void orderly_stop(int status, int loc, std::string_view message) {
  throw RunEnd{status, loc, std::string(message)};
}

void stop_with_text(std::string_view text, int status) {
  write_stop_text(text);
  throw RunEnd{status};
}

void write_fatal_report(const Place& where, std::string_view message) {
  write_report_lines(format_fatal_report(where, message));
}

void write_report_lines(std::string_view report) {
  std::size_t cut = report.find('\n') + 1;
  // Each line goes out on its own as soon as it is formed; a refused write
  // leaves nowhere to complain to.
  write_error_stream(report.substr(0, cut));
  write_error_stream(report.substr(cut));
}

void fatal_input_error(const Place& where, std::string_view message) {
  throw RunEnd{status_fatal, where.loc, std::string(message), format_fatal_report(where, message)};
}

}  // namespace kestrin
