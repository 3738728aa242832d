// Which reader a file goes to. The content decides, tried in the order CIF,
// kestrin, XYZ, POSCAR (from the most to the least distinctive shape); when
// the file name's extension names a format whose shape also fits, that one;
// when no shape fits, the format the name points to.
#pragma once

#include <string>
#include <string_view>

#include "import/options.h"

namespace kestrin::import {

// Format::detect when nothing fits and the name points nowhere.
Format detect_format(std::string_view text, const std::string& name);

bool looks_like_cif(std::string_view text);
bool looks_like_kestrin(std::string_view text);

std::string format_name(Format f);

}  // namespace kestrin::import
