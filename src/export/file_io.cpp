#include "export/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "textio/posix_io.h"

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

void prefer_huge_pages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  // The size of a huge page on the machines that have them.
  constexpr std::uintptr_t huge = 2 * 1024 * 1024;
  const std::uintptr_t b = (reinterpret_cast<std::uintptr_t>(p) + huge - 1) & ~(huge - 1);
  const std::uintptr_t e = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(huge - 1);
  if (e > b) (void)::madvise(reinterpret_cast<void*>(b), e - b, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

InputText::~InputText() {
  if (map_) ::munmap(map_, size_);
}

std::string InputText::open(const std::string& path) {
  const bool stdin_ = path == "-";
  const int fd = stdin_ ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return reason(errno);
  std::string err;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    // Mapped with its pages read at once: no copy, few faults.
    void* m = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (m != MAP_FAILED) {
      map_ = m;
      size_ = static_cast<std::size_t>(st.st_size);
      if (!stdin_) ::close(fd);
      return {};
    }
  }
  // The capacity doubles, so that a large pipe is not copied once per chunk.
  for (;;) {
    const std::size_t old = buf_.size();
    if (buf_.capacity() < old + chunk) buf_.reserve(2 * (old + chunk));
    buf_.resize(old + chunk);
    const ssize_t n = ::read(fd, buf_.data() + old, chunk);
    if (n < 0 && errno == EINTR) {
      buf_.resize(old);
      continue;
    }
    if (n <= 0) {
      if (n < 0) err = reason(errno);
      buf_.resize(old);
      break;
    }
    buf_.resize(old + static_cast<std::size_t>(n));
  }
  if (!stdin_) ::close(fd);
  return err;
}

std::string write_all(int fd, std::string_view bytes) {
  const int e = write_whole(fd, bytes);
  return e == 0 ? std::string() : reason(e);
}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

std::string PendingFile::create(const std::string& path) {
  path_ = path;
  // Beside the final name, so that the rename stays within one file system.
  const std::string temp = path + ".kestrin-export." + std::to_string(::getpid());
  fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_file_mode);
  if (fd_ < 0) return reason(errno);
  temp_ = temp;
  return {};
}

void PendingFile::write(std::string_view bytes) {
  if (error_.empty()) error_ = write_all(fd_, bytes);
}

std::string PendingFile::commit() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && error_.empty()) error_ = reason(errno);
  if (!error_.empty()) return error_;
  if (::rename(temp_.c_str(), path_.c_str()) != 0) return reason(errno);
  temp_.clear();
  return {};
}

}  // namespace kestrin
