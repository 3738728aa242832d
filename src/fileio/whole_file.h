// The companion programs' file layer: a file read whole in one go, and a file
// replaced only once it is complete. kestrin-import, kestrin-export,
// kestrin-embed and the library reader of structure files all go through it. kestrin itself reads
// its structure file line by line (textio/line_reader.h) and writes
// ligands.dat in place (textio/record_writer.h), which its stale-file and
// read-only behaviour depend on; the system calls below are shared with it
// (textio/posix_io.h).
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

// The name that stands for standard input on a command line.
inline constexpr std::string_view stdin_path = "-";

// Reads `fd` to its end, appending to `out`, again after interrupted calls.
// Returns 0, or the system's error number (the bytes read before it stay).
int read_whole(int fd, std::string& out);

// Everything one file holds, read once, so that a pipe or standard input
// serves as well as a regular file. A regular file is mapped; anything else
// is read to its end with read_whole.
class WholeFile {
 public:
  WholeFile() = default;
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  ~WholeFile();
  // Reads the file `path`. Returns 0, or the system's error number; a
  // directory gives EISDIR.
  int open(const std::string& path);
  // The same for an input named on a command line: stdin_path is standard
  // input (read, and left open), any other name a file.
  int open_argument(const std::string& name);
  std::string_view bytes() const;

 private:
  int read_from(int fd);

  void* map_ = nullptr;
  std::size_t size_ = 0;
  std::string buf_;
};

// A file that takes the place of `path` only when complete: written under a
// temporary name in the target's directory (so the rename stays on one file
// system), with the target's permission bits where it exists, else
// create_mode less the umask, and renamed over the target by commit(). An
// uncommitted or failed file is removed, leaving the target as it was. A
// target that is a device, pipe or socket is written directly instead.
class PendingFile {
 public:
  PendingFile() = default;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();
  // Creates the temporary file. Returns 0, or the system's error number.
  int create(const std::string& path);
  // Appends to the temporary file; the first failure is kept for commit().
  void write(std::string_view bytes);
  // Closes the temporary file and renames it to the target. Returns 0, or
  // the system's error number (of this step or of an earlier write).
  int commit();
  // commit() in its two steps: finish() closes the file (0 when every write
  // went through), install() renames the finished file over its target.
  int finish();
  int install();
  const std::string& target() const { return path_; }
  // A device, pipe or socket target: written already, nothing to rename.
  bool written_through() const { return through_; }

 private:
  std::string path_, temp_;
  int fd_ = -1;
  int error_ = 0;
  bool finished_ = false;
  bool through_ = false;
};

// `bytes` as the whole new content of `path`, through a PendingFile.
// Returns 0, or the system's error number.
int replace_file(const std::string& path, std::string_view bytes);

}  // namespace kestrin
