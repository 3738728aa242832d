// The three ways a run ends. Each throws RunEnd, which the driver catches to
// write the fatal report, write out what is buffered and leave with the
// status; the library reader of structure files catches it instead and
// keeps only where and why.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrin {

struct RunEnd {
  int status;
  int loc = 0;            // the statement that ended the run; 0 for a complete run
  std::string message{};  // its console error line or fatal report message
  std::string report{};   // the fatal input error's two lines for standard error; else empty
};

// Exit statuses of a run.
inline constexpr int status_ok = 0;      // complete, or an orderly stop with its message
inline constexpr int status_failed = 1;  // stopped on input that gives no usable table
inline constexpr int status_fatal = 2;   // fatal input error, or a write the system refused

// Where a failing statement stood, as the fatal report names it.
struct Place {
  int loc = 0;
  int unit = -1;               // -1: a text span, no unit
  std::string_view file = {};  // the unit's file name as opened
};

[[noreturn]] void orderly_stop(int status = status_ok, int loc = 0, std::string_view message = {});
[[noreturn]] void stop_with_text(std::string_view text, int status);
// Ends the run with status_fatal and the two-line report, which whoever
// catches the RunEnd writes before anything else (write_report_lines).
[[noreturn]] void fatal_input_error(const Place& where, std::string_view message);

// Writes the two report lines on standard error without ending the run.
void write_fatal_report(const Place& where, std::string_view message);
// Writes a formatted report on standard error, one write for each line.
void write_report_lines(std::string_view report);
// The two report lines, exactly as written (each ends in a line feed).
std::string format_fatal_report(const Place& where, std::string_view message);

}  // namespace kestrin
