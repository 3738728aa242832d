// kestrin-export's own output helpers; reading whole files and replacing
// them are in the shared file layer (fileio/whole_file.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrin {

// Writes all of `bytes` to the descriptor, going on after short and
// interrupted writes. Returns an empty string, or the system's reason.
std::string write_all(int fd, std::string_view bytes);

// Asks the system to back the whole 2 MiB pages inside [p, p + bytes) with
// huge pages where it can: a table of tens of megabytes is then filled with
// a few page faults instead of thousands. Only a hint; a no-op elsewhere.
void prefer_huge_pages(void* p, std::size_t bytes);

}  // namespace kestrin
