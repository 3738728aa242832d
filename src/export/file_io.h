// Whole-file input and output for kestrin-export: an output file appears
// complete or not at all.
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

// Reads all of `path` ("-": standard input) into `text`. Returns an empty
// string, or the system's reason.
std::string read_whole(const std::string& path, std::string& text);

// Writes all of `bytes` to the descriptor in 64 KiB pieces, going on after
// interruptions. Returns an empty string, or the system's reason.
std::string write_all(int fd, std::string_view bytes);

// An output file written beside its final name and renamed into place by
// commit(); dropped without trace when not committed.
class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();
  // Writes `bytes` to a new temporary file beside `path`. Returns an empty
  // string, or the system's reason.
  std::string write(const std::string& path, std::string_view bytes);
  // Renames the temporary file to the final name. Returns an empty string,
  // or the system's reason.
  std::string commit();

 private:
  std::string path_, temp_;
};

}  // namespace kestrin
