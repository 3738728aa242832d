// The d and f counts of metal cations against their textbook configurations,
// and the high-spin note they give.
#include "embed/spin.h"

#include <gtest/gtest.h>

namespace kestrin::embed {
namespace {

TEST(Spin, ShellsOfCations) {
  struct Case {
    const char* el;
    long charge;
    char kind;  // 0: no open-able shell
    int electrons;
    int unpaired;  // high spin
  };
  const Case cases[] = {
      {"Ti", 4, 'd', 0, 0},  {"Cr", 3, 'd', 3, 3},  {"Mn", 2, 'd', 5, 5},  {"Fe", 3, 'd', 5, 5},
      {"Fe", 2, 'd', 6, 4},  {"Co", 2, 'd', 7, 3},  {"Ni", 2, 'd', 8, 2},  {"Cu", 2, 'd', 9, 1},
      {"Cu", 1, 'd', 10, 0}, {"Zn", 2, 'd', 10, 0}, {"Sc", 3, 'd', 0, 0},  {"Mo", 4, 'd', 2, 2},
      {"Ru", 3, 'd', 5, 5},  {"La", 3, 'd', 0, 0},  {"Pt", 2, 'd', 8, 2},  {"Ir", 4, 'd', 5, 5},
      {"Ce", 3, 'f', 1, 1},  {"Ce", 4, 'f', 0, 0},  {"Eu", 2, 'f', 7, 7},  {"Gd", 3, 'f', 7, 7},
      {"Er", 3, 'f', 11, 3}, {"Yb", 3, 'f', 13, 1}, {"Lu", 3, 'f', 14, 0},
      // Not d- or f-block cations, or no count within the shell.
      {"Mg", 2, 0, 0, 0},    {"O", -2, 0, 0, 0},    {"Fe", 0, 0, 0, 0},    {"Zn", 1, 0, 0, 0},
      {"Ti", 5, 0, 0, 0},    {"U", 4, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Shell s = valence_shell(c.el, c.charge);
    EXPECT_EQ(s.kind, c.kind) << c.el << c.charge;
    if (c.kind != 0) {
      EXPECT_EQ(s.electrons, c.electrons) << c.el << c.charge;
    }
    EXPECT_EQ(high_spin_unpaired(s), c.unpaired) << c.el << c.charge;
  }
}

TEST(Spin, Note) {
  struct Case {
    std::vector<std::string> el;
    std::vector<double> q;
    int mult;
    long electrons;
    std::string note;
  };
  const std::string lead = "the quantum region holds open-shell ions (";
  const std::string tail = "); high spin with all their unpaired electrons parallel is --mult ";
  const Case cases[] = {
      // NiO6: 28 + 48 + 10 = 86 electrons, two unpaired.
      {{"Ni", "O", "O"}, {2, -2, -2}, 1, 86, lead + "Ni+2 d8" + tail + "3 (the default is 1)"},
      // Two Fe+3 and a Mn+2, five unpaired each: 15, multiplicity 16; charges
      // are rounded ion by ion.
      {{"Fe", "Mn", "Fe"}, {2.9, 2, 3}, 2, 1001, lead + "Fe+3 d5 x2, Mn+2 d5" + tail + "16 (the default is 2)"},
      // Cu+2's one unpaired electron is the default doublet already.
      {{"Cu", "O"}, {2, -2}, 2, 35, ""},
      // Closed shells only.
      {{"Ti", "Zn", "O"}, {4, 2, -2}, 1, 60, ""},
      // Fe 2.6 counts as Fe+3, five unpaired: multiplicity 6 needs an odd
      // count of electrons, which 24 is not.
      {{"Fe"}, {2.6}, 1, 24, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(high_spin_note(c.el, c.q, c.mult, c.electrons), c.note);
}

}  // namespace
}  // namespace kestrin::embed
