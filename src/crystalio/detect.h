// Which reader a file goes to. The content decides, tried in the order CIF,
// kestrin, XYZ, POSCAR (from the most to the least distinctive shape); when
// the file name's extension names a format whose shape also fits, that one;
// when no shape fits, the format the name points to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "crystalio/options.h"

namespace kestrin::crystalio {

// Format::detect when nothing fits and the name points nowhere.
Format detect_format(std::string_view text, const std::string& name);

// The shape tests, each on the text's lines as split_lines gives them (the
// text is split once for all of them).
bool looks_like_cif(const std::vector<std::string_view>& lines);
bool looks_like_kestrin(const std::vector<std::string_view>& lines);

}  // namespace kestrin::crystalio
