// XYZ files: extended XYZ with Lattice="..." (and Properties= naming the
// species and pos columns) gives a cell; plain XYZ gives a cluster.
#pragma once

#include <string_view>
#include <vector>

#include "crystalio/crystal.h"

namespace kestrin::crystalio {

// Reads frame `frame` (1-based). Throws InputError.
Crystal read_xyz(std::string_view text, int frame);

// True when the first line is a lone ion count.
bool looks_like_xyz(const std::vector<std::string_view>& lines);

// The smallest distance, in Bohr, from ion `centre` to an image of any ion of
// the cluster `c` in kestrin's periodic box of edge `cluster_edge` Bohr.
double cluster_image_gap(const Crystal& c, std::size_t centre);

}  // namespace kestrin::crystalio
