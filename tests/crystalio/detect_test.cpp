// Which reader a file goes to: its shape first, in the order CIF, kestrin,
// XYZ, POSCAR; the name's extension when its format's shape also fits; the
// name alone when nothing fits.
#include "crystalio/detect.h"

#include <gtest/gtest.h>

#include "crystalio/rutile_poscar.h"

namespace kestrin::crystalio {
namespace {

const char* name_of(Format f) {
  switch (f) {
    case Format::detect:
      return "detect";
    case Format::cif:
      return "cif";
    case Format::poscar:
      return "poscar";
    case Format::xyz:
      return "xyz";
    case Format::kestrin:
      return "kestrin";
  }
  return "?";
}

TEST(DetectFormat, ShapeThenNameThenNameAlone) {
  struct Case {
    const char* label;
    std::string text, name;
    Format want;
  };
  const std::string cif = "# a comment\ndata_nacl\n_cell_length_a 5.64\n";
  const std::string kestrin = "$cell\n 10 0 0\n 0 10 0\n 0 0 10\n$coor\nNa 0 0 0\n$end\n";
  const std::string xyz = "1\ncomment\nNa 0 0 0\n";
  // A lone count, then a scale and three rows of three: both an XYZ and a
  // POSCAR in shape.
  const std::string both = "3\n1.0\n4 0 0\n0 4 0\n0 0 4\nNa\n";
  const Case cases[] = {
      {"cif_by_shape", cif, "nacl.txt", Format::cif},
      {"kestrin_by_shape", kestrin, "cell", Format::kestrin},
      {"xyz_by_shape", xyz, "cluster", Format::xyz},
      {"poscar_by_shape", fixtures::rutile_poscar(), "rutile.txt", Format::poscar},
      {"contcar_name", fixtures::rutile_poscar(), "CONTCAR_relaxed", Format::poscar},
      // A name whose format does not fit gives way to the shape.
      {"poscar_named_xyz", fixtures::rutile_poscar(), "rutile.xyz", Format::poscar},
      {"cif_named_coord", cif, "nacl.coord", Format::cif},
      // Where two shapes fit, the name chooses; without a name, the order.
      {"both_named_poscar", both, "POSCAR", Format::poscar},
      {"both_named_vasp", both, "cell.vasp", Format::poscar},
      {"both_unnamed", both, "cell", Format::xyz},
      // Nothing fits: the name's format, whose reader says what is wrong.
      {"nothing_named_cif", "hello\n", "h.CIF", Format::cif},
      {"nothing_named_extxyz", "hello\n", "h.extxyz", Format::xyz},
      {"nothing_named_kestrin", "hello\n", "h.kestrin", Format::kestrin},
      {"nothing_and_no_name", "hello\n", "h.txt", Format::detect},
      {"empty", "", "-", Format::detect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_STREQ(name_of(detect_format(c.text, c.name)), name_of(c.want));
  }
}

}  // namespace
}  // namespace kestrin::crystalio
