#include "textio/record_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textio/field_render.h"
#include "textio/line_reader.h"
#include "textio/posix_io.h"
#include "textio/terminate.h"

namespace kestrin {

namespace {

// One output destination with its buffer.
struct Channel {
  int fd = -1;
  int unit = 0;
  std::string_view name;
  bool terminal = false;
  bool cut_pending = false;
  bool read_only = false;
  bool failed = false;  // a write was refused; its bytes are gone
  bool lost = false;    // the refusal was a closed pipe (EPIPE): reported at the end
  int last_loc = 0;     // the statement a late write failure is charged to
  std::string buf;
};

struct Writer {
  Channel console;
  Channel report;
  std::string scratch;
  bool pipe_signal = false;  // a lost pipe ends the run by SIGPIPE, raised by the caller
  bool stderr_lost = false;  // standard error's reader went away
};

Writer& state() {
  static Writer w;
  return w;
}

// Writes out the channel's buffer; returns 0 or the system's error number.
// The console's closed pipe returns 0: the run goes on without it.
int drain(Channel& c) {
  int err = c.failed ? 0 : write_whole(c.fd, c.buf);
  if (err) c.failed = true;
  c.buf.clear();
  if (err == EPIPE && &c == &state().console) {
    c.lost = true;
    return 0;
  }
  return err;
}

// Writes out the buffer and closes the file; returns 0 or the error number.
int drain_and_close(Channel& c) {
  int err = drain(c);
  ::close(c.fd);
  c.fd = -1;
  return err;
}

Place place_of(const Channel& c, int loc) { return Place{loc, c.unit, c.name}; }

[[noreturn]] void write_failed(const Channel& c, int loc, int err) {
  fatal_input_error(place_of(c, loc), std::strerror(err));
}

void flush_or_fail(Channel& c, int loc) {
  if (int err = drain(c)) write_failed(c, loc, err);
}

// Hands the complete lines of one record to a channel.
void deliver(Channel& c, int loc, std::string_view lines) {
  if (c.failed || c.fd < 0) return;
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
  if (c.buf.size() + lines.size() <= io_block_size) {
    c.buf.append(lines);  // the common case: every line fits
    return;
  }
  while (!lines.empty()) {
    std::size_t end = lines.find('\n') + 1;
    std::string_view one = lines.substr(0, end);
    if (c.buf.size() + one.size() > io_block_size) flush_or_fail(c, loc);
    c.buf.append(one);
    lines.remove_prefix(end);
  }
}

void deliver_report(int loc, std::string_view lines) {
  Channel& r = state().report;
  if (r.fd < 0) return;
  if (r.read_only) {
    fatal_input_error(place_of(r, loc), "Cannot write to file opened for READ");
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

// The record laid out in the shared scratch text.
const std::string& lay_out(std::string_view descriptor, std::initializer_list<Item> items) {
  std::string& s = state().scratch;
  s.clear();
  format_record(s, descriptor, items);
  return s;
}

// Opens the report read-write first; read-only where writing is refused;
// write-only where reading is refused. Each creates the file when it is
// missing. Returns the descriptor, or -1 with errno set.
int open_report_file(bool& read_only) {
  const char* name = report_name.data();
  read_only = false;
  int fd = ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, create_mode);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    fd = ::open(name, O_RDONLY | O_CREAT | O_CLOEXEC, create_mode);
    read_only = fd >= 0;
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
      fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, create_mode);
    }
  }
  return fd;
}

}  // namespace

void reset_writer(int console_fd, bool pipe_signal) {
  Writer& w = state();
  if (w.report.fd >= 0) ::close(w.report.fd);
  w.pipe_signal = pipe_signal;
  w.stderr_lost = false;
  w.console = Channel{};
  w.console.fd = console_fd;
  w.console.unit = console_unit;
  w.console.name = "stdout";
  w.console.terminal = ::isatty(console_fd) == 1;
  w.report = Channel{};
  w.report.unit = report_unit;
  set_sign_zero(false);
  w.console.buf.reserve(io_block_size);
}

void write_record(Dest dest, int loc, std::string_view descriptor, std::initializer_list<Item> items) {
  const std::string& s = lay_out(descriptor, items);
  if (dest == Dest::report) {
    deliver_report(loc, s);
  } else {
    deliver(state().console, loc, s);
  }
}

void write_record_both(int report_loc, int console_loc, std::string_view descriptor,
                       std::initializer_list<Item> items) {
  const std::string& s = lay_out(descriptor, items);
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

void open_report(int loc, const LineReader& structure_file) {
  Channel& r = state().report;
  bool read_only = false;
  const int fd = open_report_file(read_only);
  Place where{loc, report_unit, ""};
  if (fd < 0) fatal_input_error(where, open_error_message(report_name, errno));
  struct stat st{};
  if (::fstat(fd, &st) == 0) {
    uint64_t dev = 0, ino = 0;
    if (structure_file.file_id(dev, ino) && dev == st.st_dev && ino == st.st_ino) {
      ::close(fd);
      fatal_input_error(where, "File already opened in another unit");
    }
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      fatal_input_error(where, open_error_message(report_name, EISDIR));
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
  r.buf.reserve(io_block_size);
}

void close_report(int loc) {
  Channel& r = state().report;
  if (r.fd < 0) return;
  if (int err = drain_and_close(r)) write_failed(r, loc, err);
}

void write_stop_text(std::string_view text) {
  std::string s = "STOP ";
  s.append(text);
  s += '\n';
  write_error_stream(s);
}

void write_error_stream(std::string_view bytes) {
  // Nowhere left to complain if this fails; a closed pipe still ends the run
  // by its signal where it would have.
  if (write_whole(STDERR_FILENO, bytes) == EPIPE) state().stderr_lost = true;
}

bool pipe_lost() {
  const Writer& w = state();
  return w.console.lost || w.stderr_lost;
}

int finish_output(int status) {
  Writer& w = state();
  if (int err = drain(w.console)) {
    write_fatal_report(place_of(w.console, w.console.last_loc), std::strerror(err));
    status = status_fatal;
  }
  const bool lost = w.console.lost;
  if (w.report.fd >= 0) {
    if (int err = drain_and_close(w.report)) {
      write_fatal_report(place_of(w.report, w.report.last_loc), std::strerror(err));
      status = status_fatal;
    }
  }
  if (lost) {
    if (!w.pipe_signal) write_fatal_report(place_of(w.console, w.console.last_loc), std::strerror(EPIPE));
    status = status_fatal;
  }
  return status;
}

}  // namespace kestrin
