// The system calls every file of the tool goes through: reads and whole writes
// that survive interrupted calls, and the message of a failed open.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrin {

// Files are read and written through buffers of this size: it decides when
// buffered output reaches its file, so the order of the console and the
// report's bytes on a shared terminal or pipe depends on it.
inline constexpr std::size_t io_block_size = 8192;

// Permissions a created file asks for, before the umask: read and write for all.
inline constexpr mode_t create_mode = 0666;

// Writes every byte of `s` to `fd`, again after a short or interrupted write.
// Returns 0, or the system's error number of the write that was refused; how
// many bytes reached the file before that is not told.
int write_whole(int fd, std::string_view s);

// One read of up to `size` bytes, again after an interrupted call. Returns the
// count (0 at end of file), or -1 with the error number in `err`.
ssize_t read_some(int fd, void* buf, std::size_t size, int& err);

// The fatal report's message for an open of `name` that failed with the system's
// error number `err`; EISDIR also serves a name found to be a directory after
// the open succeeded.
std::string open_error_message(std::string_view name, int err);

}  // namespace kestrin
