// Element symbols read out of foreign labels and type symbols.
#include "structure/elements.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

TEST(Elements, LeadingElementOfLabelsAndTypeSymbols) {
  struct Case {
    const char* text;
    int z;
  };
  for (const Case& c : {Case{"Ti4+", 22}, Case{"TI4+", 22}, Case{"o2-", 8}, Case{"O1", 8}, Case{"Co1", 27},
                        Case{"CO2", 27}, Case{"C1", 6}, Case{"Fe_a", 26}, Case{"OW", 8}, Case{"Og", 118},
                        Case{"Xx", 0}, Case{"1a", 0}, Case{"", 0}, Case{"J", 0}}) {
    EXPECT_EQ(leading_element(c.text), c.z) << c.text;
  }
}

TEST(Elements, SymbolsAndNumbersBothWays) {
  EXPECT_EQ(atomic_number("Fe"), 26);
  EXPECT_EQ(atomic_number("fe"), 0);  // exact spelling only
  EXPECT_EQ(element_symbol(26), "Fe");
  EXPECT_EQ(element_symbol(1), "H");
  EXPECT_EQ(element_symbol(0), "");
  EXPECT_EQ(element_symbol(119), "");
  for (int z = 1; z <= max_atomic_number; ++z) EXPECT_EQ(atomic_number(element_symbol(z)), z);
}

}  // namespace
}  // namespace kestrin
