// The visits of a search against the bound that the header of the strategy
// that ran states; a search the budget ended, and the bounded search, which
// states no bound, are held to the budget.
#pragma once

#include <gtest/gtest.h>

#include "shell/box.h"
#include "shell/dependent.h"
#include "shell/reduced_search.h"
#include "shell/shell.h"
#include "structure/structure.h"

namespace kestrin::shell_test {

// `s` and `g`, the structure and ranges searched, are what the box and the
// infinite cutoff need; null where a whole run hides them.
inline void expect_visits_within_bound(const SearchResult& r, const Structure* s, const Geometry* g) {
  // The last step may run over the budget by its own cost: a slab for every ion.
  EXPECT_LE(r.work, search_budget + slab_cost * max_ions);
  // Every image was a candidate given the exact test.
  EXPECT_GE(r.tests, r.nlig);
  if (r.end == SearchEnd::too_degenerate) return;
  const int64_t visits = r.tests + r.steps;
  switch (r.strategy) {
    case Strategy::none:
      EXPECT_EQ(visits, 0);
      break;
    case Strategy::box: {
      ASSERT_TRUE(s && g) << "the box's bound needs the structure and its ranges";
      const int64_t bound[3] = {g->n[0], g->n[1], g->n[2]};
      EXPECT_EQ(r.steps, 0);
      // A complete box tests every candidate; an overflow stops short.
      if (r.end == SearchEnd::complete) {
        EXPECT_EQ(r.tests, shell::box_visit_bound(s->nat, bound));
      } else {
        EXPECT_LE(r.tests, shell::box_visit_bound(s->nat, bound));
      }
      break;
    }
    case Strategy::infinite_cutoff: {
      ASSERT_TRUE(s) << "the infinite cutoff's bound needs the structure";
      const int64_t bound = shell::infinite_cutoff_visit_bound(*s, r.nlig);
      EXPECT_EQ(r.steps, 0);
      if (bound >= 0) {
        EXPECT_LE(r.tests, bound);
      }
      break;
    }
    case Strategy::dependent:
      EXPECT_LE(visits, shell::dependent_visit_bound());
      break;
    case Strategy::reduced:
      EXPECT_LE(visits, shell::Reduced::visit_bound(r.nlig));
      break;
    case Strategy::bounded:
      break;  // the budget, above
  }
}

}  // namespace kestrin::shell_test
