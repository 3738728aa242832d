/*
 * Decides which reader a text goes to by combining a hint from the file name with shape tests on
 * the lines. detect_format accepts the hinted format if its shape fits, then tries the shapes in a
 * fixed order, and falls back on the hint.
 */
#include "crystalio/detect.h"

#include <filesystem>

#include "crystalio/poscar.h"
#include "crystalio/text.h"
#include "crystalio/xyz.h"

namespace kestrin::crystalio {

namespace {

// The extension is looked at before the start of the name, so "POSCAR.cif" hints at CIF, while
// "CONTCAR.relaxed" still hints at POSCAR. Case is ignored.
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

bool fits(Format f, const std::vector<std::string_view>& lines) {
  switch (f) {
    case Format::cif:
      return looks_like_cif(lines);
    case Format::kestrin:
      return looks_like_kestrin(lines);
    case Format::xyz:
      return looks_like_xyz(lines);
    case Format::poscar:
      return looks_like_poscar(lines);
    default:
      return false;
  }
}

}  // namespace

bool looks_like_cif(const std::vector<std::string_view>& lines) {
  for (std::string_view l : lines) {
    const std::vector<std::string_view> w = split_words(l);
    // Any line may match, so comments ahead of the first data block do no harm.
    if (!w.empty() && lower(w[0].substr(0, 5)) == "data_") return true;
  }
  return false;
}

bool looks_like_kestrin(const std::vector<std::string_view>& lines) {
  for (std::string_view l : lines) {
    // Unlike the CIF test, this one needs the keyword at the very start of a line and in lower
    // case.
    if (l.substr(0, 5) == "$cell" || l.substr(0, 5) == "$coor") return true;
  }
  return false;
}

Format detect_format(std::string_view text, const std::string& name) {
  const Format h = hinted(name);
  const std::vector<std::string_view> lines = split_lines(text);
  if (h != Format::detect && fits(h, lines)) return h;
  // A CIF saved as "a.xyz" fails the XYZ test above and is found here.
  for (Format f : {Format::cif, Format::kestrin, Format::xyz, Format::poscar}) {
    if (fits(f, lines)) return f;
  }
  // Nothing has the shape: the reader the name points to says what is wrong.
  return h;
}

}  // namespace kestrin::crystalio
