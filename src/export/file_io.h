// Whole-file input and output for kestrin-export: an output file appears
// complete or not at all.
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

// All of a file ("-": standard input): a regular file is mapped, anything
// else read.
class InputText {
 public:
  InputText() = default;
  InputText(const InputText&) = delete;
  InputText& operator=(const InputText&) = delete;
  ~InputText();
  // Returns an empty string, or the system's reason.
  std::string open(const std::string& path);
  std::string_view text() const { return map_ ? std::string_view(static_cast<const char*>(map_), size_) : buf_; }

 private:
  void* map_ = nullptr;
  std::size_t size_ = 0;
  std::string buf_;
};

// Writes all of `bytes` to the descriptor in 64 KiB pieces, going on after
// interruptions. Returns an empty string, or the system's reason.
std::string write_all(int fd, std::string_view bytes);

// Asks the system to back the whole 2 MiB pages inside [p, p + bytes) with
// huge pages where it can: a table of tens of megabytes is then filled with
// a few page faults instead of thousands. Only a hint; a no-op elsewhere.
void prefer_huge_pages(void* p, std::size_t bytes);

// An output file written beside its final name and renamed into place by
// commit(); dropped without trace when not committed.
class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();
  // Creates a new temporary file beside `path`. Returns an empty string, or
  // the system's reason.
  std::string create(const std::string& path);
  // Appends to the temporary file; the first failure is kept for commit().
  void write(std::string_view bytes);
  // Closes the temporary file and renames it to the final name. Returns an
  // empty string, or the system's reason (of this or an earlier write).
  std::string commit();

 private:
  std::string path_, temp_, error_;
  int fd_ = -1;
};

}  // namespace kestrin
