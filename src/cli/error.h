// How the companion programs (kestrin-import, kestrin-export, kestrin-embed)
// fail: one error type carrying the file, the message and the exit status.
// A library step that cannot go on throws it, with the file left empty when
// the step does not know which file it is about; each program names the
// file where it knows it and turns the error into its one line and status
// in one place (cli::run). An exception, not a returned value, because the
// steps are deep (a reader inside a symmetry expansion inside a run) and a
// value would have to be passed up through every level between. The POSIX
// layer below (fileio/, textio/posix_io.h) returns the system's error
// number, as the calls it wraps do; its callers throw. kestrin itself keeps
// its own statuses and reports (textio/terminate.h).
#pragma once

#include <exception>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrin::cli {

inline constexpr int status_ok = 0;
inline constexpr int status_input = 1;  // bad input: a file that cannot be read, used or written
inline constexpr int status_usage = 2;  // bad usage: the command line

struct Error : std::runtime_error {
  std::string file;  // the file the message is about; empty for none
  int status;
  Error(std::string file_, const std::string& message, int status_ = status_input)
      : std::runtime_error(message), file(std::move(file_)), status(status_) {}
};

// A fault of the command line.
inline Error usage_error(const std::string& message) { return Error({}, message, status_usage); }

// A character that moves the cursor or does nothing visible (C0 and DEL);
// bytes of UTF-8 sequences are not.
inline bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

inline bool has_control(std::string_view text) {
  for (const char ch : text)
    if (is_control(static_cast<unsigned char>(ch))) return true;
  return false;
}

// `text` with each control character written as an escape (\n, \t, \r or
// \xHH), so that a file name or a value quoted back stays on its line.
inline std::string escaped(std::string_view text) {
  constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (!is_control(c)) {
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0xf];
    }
  }
  return out;
}

// The error's line after the program's name: "file: message" (no file part
// when there is no file), without its newline.
inline std::string error_line(const Error& e) {
  std::string out;
  if (!e.file.empty()) out += escaped(e.file) + ": ";
  return out + escaped(e.what());
}

// The one line a program prints for an error: "program: file: message" (no
// file part when there is no file), and for a usage error a pointer to
// --help beneath it.
inline std::string error_text(std::string_view program, const Error& e) {
  std::string out(program);
  out += ": ";
  out += error_line(e);
  out += '\n';
  if (e.status == status_usage) out += "Try '" + std::string(program) + " --help' for more information.\n";
  return out;
}

// Runs a program's body and turns what it throws into its message on standard
// error and its exit status; the body returns its status when it ends well.
template <class Body>
int run(std::string_view program, Body&& body) {
  try {
    return body();
  } catch (const Error& e) {
    std::cerr << error_text(program, e) << std::flush;
    return e.status;
  } catch (const std::bad_alloc&) {
    std::cerr << program << ": out of memory\n" << std::flush;
    return status_input;
  }
}

}  // namespace kestrin::cli
