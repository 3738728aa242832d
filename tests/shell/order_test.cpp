// Putting the table back into enumeration order moves whole entries.
#include <gtest/gtest.h>

#include "shell/order.h"
#include "shell_support.h"

namespace kestrin {
namespace {

// Entries found in another order than (i1, i2, i3, ion): each one's offset,
// charge, key and ion are tied to its translation, and must stay so.
TEST(Reorder, MovesEveryFieldOfAnEntry) {
  auto lig = shell_test::new_ligands();
  // Translation, ion; listed out of order, as a reduced basis finds them.
  const int32_t found[][4] = {{0, 1, -1, 2}, {-1, 0, 0, 1}, {0, 0, 0, 2}, {0, 1, -1, 1}, {-1, 5, 2, 3}, {0, -1, 7, 1}};
  const int n = 6;
  for (int m = 1; m <= n; ++m) {
    const int32_t* f = found[m - 1];
    for (int k = 0; k < 3; ++k) lig->at[m][k] = f[k];
    lig->jnd[m] = f[3];
    // Fields that name their translation and ion, so that any mix-up shows.
    lig->rq[m][0] = f[0];
    lig->rq[m][1] = f[1];
    lig->rq[m][2] = f[2];
    lig->rq[m][3] = f[3] * 0.5;
    lig->rr[m] = 100 * m;
  }
  lig->nlig = n;
  shell::reorder(*lig);
  // Expected order, by hand: (-1,0,0,1) (-1,5,2,3) (0,-1,7,1) (0,0,0,2) (0,1,-1,1) (0,1,-1,2).
  const int32_t want[][4] = {{-1, 0, 0, 1}, {-1, 5, 2, 3}, {0, -1, 7, 1}, {0, 0, 0, 2}, {0, 1, -1, 1}, {0, 1, -1, 2}};
  const double keys[] = {200, 500, 600, 300, 400, 100};
  for (int m = 1; m <= n; ++m) {
    SCOPED_TRACE(m);
    const int32_t* w = want[m - 1];
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(lig->at[m][k], w[k]);
      EXPECT_EQ(lig->rq[m][k], w[k]);
    }
    EXPECT_EQ(lig->jnd[m], w[3]);
    EXPECT_EQ(lig->rq[m][3], w[3] * 0.5);
    EXPECT_EQ(lig->rr[m], keys[m - 1]);
  }
}

}  // namespace
}  // namespace kestrin
