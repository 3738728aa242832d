// A hint for large tables that are filled once, such as ligands.dat read
// back whole.
#pragma once

#include <cstddef>

namespace kestrin {

// Asks the system to back the whole 2 MiB pages inside [p, p + bytes) with
// huge pages where it can: a table of tens of megabytes is then filled with
// a few page faults instead of thousands. Only a hint; a no-op elsewhere.
void prefer_huge_pages(void* p, std::size_t bytes);

}  // namespace kestrin
