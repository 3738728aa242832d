// --charges=guess on cells of known chemistry: each expected choice is the
// textbook one, worked out by hand from the formula, and each refusal is a
// cell that one state per element cannot make neutral, or can in two ways.
#include "crystalio/oxidation.h"

#include <gtest/gtest.h>

#include "crystalio/crystal.h"

namespace kestrin::crystalio {
namespace {

struct GuessCase {
  std::string label;
  std::vector<Species> species;
  std::map<std::string, int> states;  // empty: refused
  std::string fault;                  // a phrase of the refusal
};

void PrintTo(const GuessCase& c, std::ostream* os) { *os << c.label; }

Species free_ions(const std::string& el, int count) { return {el, el, count}; }
Species given_ions(const std::string& el, int count, double q) { return {el, el, count, true, q}; }

class GuessStates : public ::testing::TestWithParam<GuessCase> {};

TEST_P(GuessStates, OneNeutralChoiceOrARefusalNamingTheElements) {
  const GuessCase& c = GetParam();
  if (c.states.empty()) {
    try {
      guess_states(c.species);
      ADD_FAILURE() << "no refusal";
    } catch (const InputError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("--charge EL=Q"), std::string::npos) << e.what();
    }
  } else {
    EXPECT_EQ(guess_states(c.species), c.states);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, GuessStates,
    ::testing::Values(
        GuessCase{"gan", {free_ions("Ga", 2), free_ions("N", 2)}, {{"Ga", 3}, {"N", -3}}, ""},
        GuessCase{"rutile", {free_ions("Ti", 2), free_ions("O", 4)}, {{"Ti", 4}, {"O", -2}}, ""},
        // S could be -2 .. +6: only +6 balances, and O is the more electronegative.
        GuessCase{"k2so4", {free_ions("K", 8), free_ions("S", 4), free_ions("O", 16)},
                  {{"K", 1}, {"S", 6}, {"O", -2}}, ""},
        GuessCase{"calcite", {free_ions("Ca", 6), free_ions("C", 6), free_ions("O", 18)},
                  {{"Ca", 2}, {"C", 4}, {"O", -2}}, ""},
        GuessCase{"yag", {free_ions("Y", 24), free_ions("Al", 40), free_ions("O", 96)},
                  {{"Y", 3}, {"Al", 3}, {"O", -2}}, ""},
        // C +4 with H -1 is neutral too, but H (2.20) is less electronegative than C (2.55).
        GuessCase{"methane", {free_ions("C", 1), free_ions("H", 4)}, {{"C", -4}, {"H", 1}}, ""},
        // Hydride: H is the more electronegative, so -1.
        GuessCase{"lithium_hydride", {free_ions("Li", 4), free_ions("H", 4)}, {{"Li", 1}, {"H", -1}}, ""},
        GuessCase{"lithium_deuteride", {free_ions("Li", 4), Species{"D", "H", 4}}, {{"Li", 1}, {"D", -1}}, ""},
        GuessCase{"hematite", {free_ions("Fe", 12), free_ions("O", 18)}, {{"Fe", 3}, {"O", -2}}, ""},
        // A given charge counts towards neutrality: 4 x 2.5 = 10 = 5 x 2.
        GuessCase{"given_fe_2_5", {given_ions("Fe", 4, 2.5), free_ions("O", 5)}, {{"O", -2}}, ""},
        // Mixed valence: 3 Fe of one state cannot balance 4 O.
        GuessCase{"magnetite", {free_ions("Fe", 24), free_ions("O", 32)}, {}, "no neutral choice of common "
                  "oxidation states for Fe O"},
        GuessCase{"co3o4", {free_ions("Co", 24), free_ions("O", 32)}, {}, "no neutral choice"},
        // Given charges adding up to a fraction leave no whole-number balance.
        GuessCase{"given_fraction", {given_ions("Fe", 1, 2.5), free_ions("O", 1)}, {}, "no neutral choice"},
        // C and Se have the same electronegativity (2.55): neither may be negative.
        GuessCase{"equal_electronegativity", {free_ions("C", 1), free_ions("Se", 2)}, {}, "no neutral choice"},
        // Fe2+ Co3+ or Fe3+ Co2+: two answers, both named.
        GuessCase{"two_choices", {free_ions("Fe", 2), free_ions("Co", 2), free_ions("O", 5)}, {},
                  "more than one neutral choice of common oxidation states for Fe Co ("},
        GuessCase{"no_table_entry", {free_ions("Ar", 1), free_ions("Na", 1)}, {},
                  "no common oxidation states known for Ar"}),
    [](const auto& info) { return info.param.label; });

TEST(CommonStates, TableEntries) {
  ASSERT_NE(common_states("O"), nullptr);
  EXPECT_EQ(common_states("O")->pauling, 3.44);
  EXPECT_EQ(common_states("O")->states[0], -2);
  EXPECT_EQ(common_states("O")->states[1], 0);  // the list ends
  EXPECT_EQ(common_states("He"), nullptr);
  EXPECT_EQ(common_states("o"), nullptr);  // exact spelling
}

}  // namespace
}  // namespace kestrin::crystalio
