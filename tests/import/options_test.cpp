// kestrin-import's command line: forms of each option, and what is refused.
#include "import/options.h"

#include <gtest/gtest.h>

#include "cli/error.h"

namespace kestrin::import {
namespace {

TEST(ParseOptions, EveryOptionInItsForms) {
  const Options o = parse_options({"--centre", "Co2", "-oout.coord", "--charge", "Ti=4", "--charge=O=-2",
                                   "--charges=oxidation", "--occupancy=majority", "--merge-tol", "0.05",
                                   "--block=b2", "--species=Ti,O", "--frame=3", "--format=POSCAR", "in.cif"});
  EXPECT_EQ(o.input, "in.cif");
  EXPECT_EQ(o.output, "out.coord");
  EXPECT_EQ(o.centre, "Co2");
  EXPECT_EQ(o.charges, (std::map<std::string, double>{{"Ti", 4.0}, {"O", -2.0}}));
  EXPECT_EQ(o.charge_rule, crystalio::ChargeRule::oxidation);
  EXPECT_EQ(o.occupancy, crystalio::OccupancyRule::majority);
  EXPECT_EQ(o.merge_tol, 0.05);
  EXPECT_EQ(o.block, "b2");
  EXPECT_EQ(o.species, (std::vector<std::string>{"Ti", "O"}));
  EXPECT_EQ(o.frame, 3);
  EXPECT_EQ(o.format, crystalio::Format::poscar);
}

TEST(ParseOptions, CenterAliasStandardInputAndDoubleDash) {
  EXPECT_EQ(parse_options({"--center=5", "-"}).centre, "5");
  EXPECT_EQ(parse_options({"-"}).input, "-");
  EXPECT_EQ(parse_options({"--", "--odd-name.cif"}).input, "--odd-name.cif");
  EXPECT_EQ(parse_options({"-o", "x", "in"}).output, "x");
  EXPECT_TRUE(parse_options({"--help"}).help);
  EXPECT_TRUE(parse_options({"--version"}).version);
}

TEST(ParseOptions, ChargeRulesAndHydrogenIsotopes) {
  EXPECT_EQ(parse_options({"a"}).charge_rule, crystalio::ChargeRule::none);
  EXPECT_EQ(parse_options({"--charges=guess", "a"}).charge_rule, crystalio::ChargeRule::guess);
  EXPECT_EQ(parse_options({"--charges", "formal", "a"}).charge_rule, crystalio::ChargeRule::formal);
  EXPECT_EQ(parse_options({"--charge", "D=1", "--charge=T=0.5", "a"}).charges,
            (std::map<std::string, double>{{"D", 1.0}, {"T", 0.5}}));
}

TEST(ParseOptions, RefusedCommandLines) {
  const std::vector<std::vector<std::string>> bad = {
      {},                             // no file
      {"a", "b"},                     // two files
      {"--bogus", "a"},               // unknown option
      {"-o"},                         // value missing
      {"--format=pdb", "a"},          // unknown format
      {"--charge", "Ti", "a"},        // no =
      {"--charge", "Qq=1", "a"},      // no element
      {"--charge", "Ti=x", "a"},      // no number
      {"--charges=average", "a"},     // oxidation, guess or formal
      {"--charges=formal", "--charge", "Ti=4", "a"},  // formal writes no charges
      {"--charge", "Du=1", "a"},      // D and T only, not any D-word
      {"--occupancy=average", "a"},   // unknown rule
      {"--merge-tol=0", "a"},         // must be positive
      {"--frame=0", "a"},             // from 1
      {"--frame=two", "a"},           // a number
      {"--centre=", "a"},             // empty
      {"--help=yes"},                 // takes no value
  };
  for (const auto& args : bad) {
    EXPECT_THROW(parse_options(args), cli::Error) << (args.empty() ? "(none)" : args[0]);
  }
}

}  // namespace
}  // namespace kestrin::import
