// Files that appear together or not at all: kestrin-embed's directory holds
// an input, its point charges and the report on both, which are only of use
// as one set.
#pragma once

#include <cstddef>
#include <vector>

#include "fileio/whole_file.h"

namespace kestrin {

// Finishes every file, then renames each over its target. Should a rename
// fail part-way, the targets replaced before it are put back as they were
// (an old file from a hard link kept of it until the end, a new one
// removed), so that the set stays either all old or all new. Returns 0, or
// the system's error number with `failed` the index of the file it
// concerns. Where the file system takes no hard link an old file cannot be
// put back and stays replaced.
int commit_together(const std::vector<PendingFile*>& files, std::size_t& failed);

}  // namespace kestrin
