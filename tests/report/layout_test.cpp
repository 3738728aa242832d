// ligands.dat's field columns, as worked out from the descriptors, against
// the columns counted by hand on lines the tool writes.
#include <gtest/gtest.h>

#include "report/layout.h"

namespace kestrin {
namespace {

using layout::Field;

struct Row {
  const char* name;
  Field got;
  std::size_t col, width;
  int decimals;
};

// "    0.000000   -2.106000    0.000000   -2.000  O     2.106    1": x from
// column 0, the charge from 36, two blanks, the symbol at 47, the distance
// at 49, the rank at 58; a $coordinates line puts x at 10 after the symbol
// and eight blanks; the feff line's 0 stands at 36 and its ion at 54.
const Row rows[] = {
    {"charge x", layout::charge::x, 0, 12, 6},       {"charge z", layout::charge::z, 24, 12, 6},
    {"charge q", layout::charge::q, 36, 9, 3},       {"charge el", layout::charge::el, 47, 2, -1},
    {"charge dist", layout::charge::dist, 49, 9, 3}, {"charge rank", layout::charge::rank, 58, 5, -1},
    {"coord el", layout::coord::el, 0, 2, -1},       {"coord x", layout::coord::x, 10, 20, 10},
    {"coord z", layout::coord::z, 50, 20, 10},       {"coord dist", layout::coord::dist, 70, 9, 2},
    {"feff zero", layout::feff::zero, 36, 4, -1},    {"feff el", layout::feff::el, 40, 2, -1},
    {"feff dist", layout::feff::dist, 42, 12, 6},    {"feff ion", layout::feff::ion, 54, 4, -1},
};

TEST(Layout, FieldsStandWhereTheLinesPutThem) {
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.got.col, r.col);
    EXPECT_EQ(r.got.width, r.width);
    EXPECT_EQ(r.got.decimals, r.decimals);
  }
  EXPECT_EQ(layout::width(layout::charge::line), 63u);
  EXPECT_EQ(layout::width(layout::coord::line), 79u);
  EXPECT_EQ(layout::width(layout::coord::centre), 70u);
  EXPECT_EQ(layout::width(layout::feff::line), 58u);
}

}  // namespace
}  // namespace kestrin
