// Text input: command-line arguments, the structure file one line at a time,
// and free-form value lists. An outcome a statement does not handle ends the
// run through fatal_input_error (terminate.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "textio/posix_io.h"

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

// The argument `k` of the command line (0: the program) as a text of
// `width` bytes: cut, or filled with blanks; all blanks when there is none.
std::string fetch_argument(int argc, char** argv, int k, int width);

// The structure file read one line at a time into `line`. The bytes come
// from a file opened by name (kestrin's run: read through an io_block_size
// buffer as the lines are asked for) or from memory (the library reader:
// text, standard input, a file read whole). Each reader holds all its state;
// dropping it closes its file.
class LineReader {
 public:
  // Nothing to read yet: open_file gives the bytes.
  LineReader();
  // Reads `bytes`, which must outlive the reader; `name` is the file the
  // fatal report names.
  explicit LineReader(std::string_view bytes, std::string name = {});
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  // Opens the structure file for reading; `name` is the 80-byte text,
  // trailing blanks are not part of the file name. Every failure is fatal.
  void open_file(std::string_view name, int loc);

  Outcome read_line(int loc, Handling h, int32_t* status = nullptr);
  // True when no byte is left to read (a look ahead that reads no line).
  bool at_file_end();

  // The current line; only read_line changes it, blank before the first.
  std::string_view line() const { return {line_.data(), line_.size()}; }

  // Device and inode of the open file, for the same-file check of every
  // other open; false when no file is open.
  bool file_id(uint64_t& dev, uint64_t& ino) const;

 private:
  int next_byte(int& err);
  int peek_byte(int& err);
  Outcome fail(Outcome o, int32_t code, std::string_view message, int loc, Handling h, int32_t* status) const;

  int fd_ = -1;  // -1: the bytes in memory, or nothing
  std::string name_;
  bool past_end_ = false;
  uint64_t dev_ = 0;
  uint64_t ino_ = 0;
  const unsigned char* data_ = nullptr;  // the bytes not yet taken: buf_ or the text in memory
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::array<char, line_width> line_;
  std::array<unsigned char, io_block_size> buf_;
};

// Parses columns first..last (1-based, inclusive) of `text` into `targets`.
Outcome parse_values(std::string_view text, int first, int last,
                     std::span<const Target> targets, int loc, Handling h,
                     int32_t* status = nullptr);

bool texts_equal(std::string_view a, std::string_view b);

}  // namespace kestrin
