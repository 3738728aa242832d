#include "textio/posix_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestrin {

int write_whole(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t n = ::write(fd, s.data(), s.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    s.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

ssize_t read_some(int fd, void* buf, std::size_t size, int& err) {
  for (;;) {
    ssize_t n = ::read(fd, buf, size);
    if (n >= 0) return n;
    if (errno != EINTR) {
      err = errno;
      return -1;
    }
  }
}

std::string open_error_message(std::string_view name, int err) {
  const std::string n(name);
  if (err == ENOENT) return "File '" + n + "' does not exist";
  if (err == EACCES || err == EPERM) return "Permission denied trying to open file '" + n + "'";
  if (err == EISDIR) return "'" + n + "' is a directory";
  return std::strerror(err);
}

}  // namespace kestrin
