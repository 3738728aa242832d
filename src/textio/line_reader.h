// Text input: command-line arguments, the structure file one line at a time,
// free-form value lists, and the fatal input error report.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrin {

enum class Outcome { ok, end, error };

// The outcomes a statement takes back itself; any other one ends the run
// with the fatal input error.
struct Handling {
  bool end = false;
  bool error = false;
  bool status = false;  // takes back both, with the status code
};
inline constexpr Handling handle_none{};
inline constexpr Handling handle_end{true, false, false};
inline constexpr Handling handle_end_error{true, true, false};
inline constexpr Handling handle_status{false, false, true};
inline constexpr Handling handle_error{false, true, false};

// Status codes of the conditions that are not the system's own error numbers.
inline constexpr int32_t code_end = -1;
inline constexpr int32_t code_already_open = 5004;
inline constexpr int32_t code_read_on_write = 5007;
inline constexpr int32_t code_past_end = 5008;
inline constexpr int32_t code_bad_item = 5010;

// One destination of parse_values: a blank-padded text of fixed width, or a double.
struct Target {
  char* text = nullptr;
  int width = 0;
  double* real = nullptr;

  static Target of_text(char* t, int w) { return Target{t, w, nullptr}; }
  static Target of_real(double* d) { return Target{nullptr, 0, d}; }
};

// Columns of a line that are kept: a longer line is cut, a shorter one filled
// with blanks; the arguments are taken at this width too.
inline constexpr int line_width = 80;
// Channel number of the structure file, quoted only by the fatal report.
inline constexpr int structure_unit = 15;

// The structure file's current line; only read_line writes it.
extern char line[line_width];
inline std::string_view line_view() { return {line, line_width}; }

// Forgets the recorded arguments, closes the structure file and blanks `line`.
void reset_reader();

void record_arguments(int argc, char** argv);
std::string fetch_argument(int k, int width);

// Opens the structure file for reading; `name` is the 80-byte text, trailing
// blanks are not part of the file name. Every failure is fatal.
void open_structure_file(std::string_view name, int loc);

Outcome read_line(int loc, Handling h, int32_t* status = nullptr);
// True when no byte is left to read (a look ahead that reads no line).
bool at_file_end();

// Parses columns first..last (1-based, inclusive) of `text` into `targets`.
Outcome parse_values(std::string_view text, int first, int last,
                     std::span<const Target> targets, int loc, Handling h,
                     int32_t* status = nullptr);

bool texts_equal(std::string_view a, std::string_view b);
int32_t find_char(std::string_view text, char c);

// Device and inode of the open structure file, for the same-file check of
// every other open; false when none is open.
bool structure_file_id(uint64_t& dev, uint64_t& ino);

}  // namespace kestrin
