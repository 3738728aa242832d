// embedding.xyz: every centre of the array as extended XYZ (species,
// position, charge as used, zone, distance), and its reading back for the
// check, at the precision written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "embed/array.h"

namespace kestrin::embed {

std::string embedding_xyz(const Array& a, const Zones& z, const std::vector<double>& q);

struct ReadBack {
  std::vector<Point> pos;
  std::vector<double> q;
  std::vector<Zone> zone;
};
// Throws cli::Error naming the line that cannot be read.
ReadBack read_embedding_xyz(std::string_view text);

const char* zone_name(Zone z);

}  // namespace kestrin::embed
