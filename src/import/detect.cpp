#include "import/detect.h"

#include <filesystem>

#include "import/poscar.h"
#include "import/text.h"
#include "import/xyz.h"

namespace kestrin::import {

namespace {

Format hinted(const std::string& name) {
  const std::filesystem::path p(name);
  const std::string ext = lower(p.extension().string());
  const std::string base = lower(p.filename().string());
  if (ext == ".cif") return Format::cif;
  if (ext == ".xyz" || ext == ".extxyz") return Format::xyz;
  if (ext == ".vasp" || ext == ".poscar" || base.rfind("poscar", 0) == 0 || base.rfind("contcar", 0) == 0) {
    return Format::poscar;
  }
  if (ext == ".coord" || ext == ".kestrin") return Format::kestrin;
  return Format::detect;
}

bool fits(Format f, std::string_view text) {
  switch (f) {
    case Format::cif:
      return looks_like_cif(text);
    case Format::kestrin:
      return looks_like_kestrin(text);
    case Format::xyz:
      return looks_like_xyz(text);
    case Format::poscar:
      return looks_like_poscar(text);
    default:
      return false;
  }
}

}  // namespace

bool looks_like_cif(std::string_view text) {
  for (std::string_view l : split_lines(text)) {
    const std::vector<std::string_view> w = split_words(l);
    if (!w.empty() && lower(w[0].substr(0, 5)) == "data_") return true;
  }
  return false;
}

bool looks_like_kestrin(std::string_view text) {
  for (std::string_view l : split_lines(text)) {
    if (l.substr(0, 5) == "$cell" || l.substr(0, 5) == "$coor") return true;
  }
  return false;
}

Format detect_format(std::string_view text, const std::string& name) {
  const Format h = hinted(name);
  if (h != Format::detect && fits(h, text)) return h;
  for (Format f : {Format::cif, Format::kestrin, Format::xyz, Format::poscar}) {
    if (fits(f, text)) return f;
  }
  // Nothing has the shape: the reader the name points to says what is wrong.
  return h;
}

std::string format_name(Format f) {
  switch (f) {
    case Format::cif:
      return "CIF";
    case Format::poscar:
      return "POSCAR";
    case Format::xyz:
      return "XYZ";
    case Format::kestrin:
      return "kestrin";
    default:
      return "unknown";
  }
}

}  // namespace kestrin::import
