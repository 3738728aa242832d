#include "export/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kestrin {

namespace {

// The size of one read or write: large enough that a 10 MB report takes a
// few hundred system calls, small enough to stay in the cache.
constexpr std::size_t chunk = 64 * 1024;
// Permission bits of a new file before the creation mask, as for any file a
// user's program makes.
constexpr mode_t new_file_mode = 0666;

std::string reason(int err) { return std::strerror(err); }

}  // namespace

std::string read_whole(const std::string& path, std::string& text) {
  text.clear();
  const bool stdin_ = path == "-";
  const int fd = stdin_ ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return reason(errno);
  std::string err;
  // A regular file's size is known: one allocation. Otherwise the capacity
  // doubles, so that a large pipe is not copied once per chunk.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) text.reserve(static_cast<std::size_t>(st.st_size) + chunk);
  for (;;) {
    const std::size_t old = text.size();
    if (text.capacity() < old + chunk) text.reserve(2 * (old + chunk));
    text.resize(old + chunk);
    const ssize_t n = ::read(fd, text.data() + old, chunk);
    if (n < 0 && errno == EINTR) {
      text.resize(old);
      continue;
    }
    if (n <= 0) {
      if (n < 0) err = reason(errno);
      text.resize(old);
      break;
    }
    text.resize(old + static_cast<std::size_t>(n));
  }
  if (!stdin_) ::close(fd);
  return err;
}

std::string write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), std::min(bytes.size(), chunk));
    if (n < 0) {
      if (errno == EINTR) continue;
      return reason(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

PendingFile::~PendingFile() {
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

std::string PendingFile::write(const std::string& path, std::string_view bytes) {
  path_ = path;
  // Beside the final name, so that the rename stays within one file system.
  const std::string temp = path + ".kestrin-export." + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_file_mode);
  if (fd < 0) return reason(errno);
  temp_ = temp;
  std::string err = write_all(fd, bytes);
  if (::close(fd) != 0 && err.empty()) err = reason(errno);
  return err;
}

std::string PendingFile::commit() {
  if (::rename(temp_.c_str(), path_.c_str()) != 0) return reason(errno);
  temp_.clear();
  return {};
}

}  // namespace kestrin
