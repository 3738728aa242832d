#include "fileio/whole_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "textio/posix_io.h"

namespace kestrin {

namespace {

// The size of one read: large enough that a 10 MB file takes a few hundred
// system calls, small enough to stay in the cache.
constexpr std::size_t read_chunk = 64 * 1024;
// The permission bits a file's mode carries (set-id and sticky bits included).
constexpr mode_t permission_bits = 07777;

// The permission bits the replacement of `path` gets.
mode_t replacement_mode(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & permission_bits;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return create_mode & ~mask;
}

}  // namespace

int read_whole(int fd, std::string& out) {
  for (;;) {
    const std::size_t old = out.size();
    out.resize(old + read_chunk);
    int err = 0;
    const ssize_t n = read_some(fd, out.data() + old, read_chunk, err);
    out.resize(old + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n < 0) return err;
    if (n == 0) return 0;
  }
}

WholeFile::~WholeFile() {
  if (map_) ::munmap(map_, size_);
}

std::string_view WholeFile::bytes() const {
  return map_ ? std::string_view(static_cast<const char*>(map_), size_) : std::string_view(buf_);
}

int WholeFile::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = read_from(fd);
  ::close(fd);
  return err;
}

int WholeFile::open_argument(const std::string& name) {
  return name == stdin_path ? read_from(STDIN_FILENO) : open(name);
}

int WholeFile::read_from(int fd) {
  if (map_) ::munmap(map_, size_);
  map_ = nullptr;
  size_ = 0;
  buf_.clear();
  int err = 0;
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else {
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
      int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
      flags |= MAP_POPULATE;  // its pages read at once: few faults later
#endif
      void* m = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, flags, fd, 0);
      if (m != MAP_FAILED) {
        map_ = m;
        size_ = static_cast<std::size_t>(st.st_size);
      }
    }
    if (!map_) err = read_whole(fd, buf_);
  }
  return err;
}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

int PendingFile::create(const std::string& path) {
  path_ = path;
  // A device, pipe or socket (/dev/null, /dev/stdout, a FIFO) is written
  // through: renaming over it would put a regular file in its place.
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    through_ = true;
    return fd_ < 0 ? errno : 0;
  }
  const std::filesystem::path target(path);
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string leaf = target.filename().string();
  leaf.insert(leaf.begin(), '.');  // hidden while it is being written
  leaf.append(".XXXXXX");
  std::string temp = (dir / leaf).string();
  fd_ = ::mkstemp(temp.data());
  if (fd_ < 0) return errno;
  temp_ = std::move(temp);
  if (::fchmod(fd_, replacement_mode(path)) != 0) error_ = errno;
  return error_;
}

void PendingFile::write(std::string_view bytes) {
  if (error_ == 0) error_ = fd_ < 0 ? EBADF : write_whole(fd_, bytes);
}

int PendingFile::finish() {
  if (fd_ >= 0) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && error_ == 0) error_ = errno;
    finished_ = true;
  }
  return finished_ ? error_ : (error_ ? error_ : EBADF);
}

int PendingFile::install() {
  if (!finished_ || error_ != 0) return error_ ? error_ : EBADF;
  if (temp_.empty()) return 0;
  if (::rename(temp_.c_str(), path_.c_str()) != 0) return errno;
  temp_.clear();
  return 0;
}

int PendingFile::commit() {
  if (const int err = finish()) return err;
  return install();
}

int replace_file(const std::string& path, std::string_view bytes) {
  PendingFile f;
  if (const int err = f.create(path)) return err;
  f.write(bytes);
  return f.commit();
}

}  // namespace kestrin
