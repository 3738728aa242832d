// kestrin-embed's command line in process: what each option sets, and each
// refusal's status and whole message.
#include "embed/options.h"

#include <gtest/gtest.h>

#include "embed/check.h"
#include "thrown.h"

namespace kestrin::embed {
namespace {

// Options that take a value are tried both joined to it (--qm=2.5, -oout) and with it as the next
// word (--boundary 1, --ecp Mg=SDD). The structure file comes last, without an option, and must
// not be taken for the value of the option before it.
TEST(EmbedOptions, EveryOptionInItsForms) {
  const Options o = parse_options({"--qm=2.5", "--boundary", "1", "--zone2=8", "--radius=20", "--no-fit", "--seed=7",
                                   "--neutralise", "--to=nwchem", "--method=b3lyp def2-tzvp", "--mult=3", "--ecp",
                                   "Mg=SDD", "--ecp=Al=def2-SD", "--charges=guess", "--center=Ti1", "-oout", "in.cif"});
  EXPECT_EQ(o.input, "in.cif");
  EXPECT_EQ(o.dir, "out");
  // Exact equality holds for the distances because 2.5, 1, 8 and 20 have exact binary forms; a
  // figure such as 2.2 would need the same literal on both sides.
  EXPECT_EQ(o.qm, 2.5);
  EXPECT_EQ(o.boundary, 1.0);
  EXPECT_EQ(o.zone2, 8.0);
  EXPECT_EQ(o.radius, 20.0);
  EXPECT_FALSE(o.fit);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_TRUE(o.neutralise);
  EXPECT_EQ(o.code, Code::nwchem);
  EXPECT_EQ(o.method, "b3lyp def2-tzvp");
  EXPECT_EQ(o.mult, 3);
  // A repeated --ecp adds to the map instead of replacing the earlier entry. In --ecp=Al=def2-SD
  // the first equals sign ends the option's name and the second parts the element from the
  // pseudopotential, giving Al and def2-SD.
  EXPECT_EQ(o.ecp, (std::map<std::string, std::string>{{"Mg", "SDD"}, {"Al", "def2-SD"}}));
  // kestrin-import's reading options, read as kestrin-import reads them.
  EXPECT_EQ(o.read.charge_rule, crystalio::ChargeRule::guess);
  EXPECT_EQ(o.read.centre, "Ti1");
}

// Gives just what the parser insists on: a quantum region, a directory and an input, where a lone
// "-" passes as the input and not as an unknown option.
TEST(EmbedOptions, Defaults) {
  const Options o = parse_options({"--qm=2", "-o", "d", "-"});
  EXPECT_EQ(o.input, "-");
  EXPECT_EQ(o.boundary, 0.0);
  EXPECT_EQ(o.zone2, 0.0);
  // Zero stands for no radius asked. It cannot clash with a typed value, since the parser takes
  // positive distances here; report.txt words the same zero as the default of at most 10000
  // centres.
  EXPECT_EQ(o.radius, 0.0);
  EXPECT_TRUE(o.fit);
  EXPECT_FALSE(o.neutralise);
  EXPECT_EQ(o.seed, default_seed);
  EXPECT_EQ(o.code, Code::orca);
  EXPECT_EQ(o.method, "");
  // Zero marks a multiplicity not given, as --mult itself starts from 1.
  EXPECT_EQ(o.mult, 0);
  EXPECT_EQ(o.read.charge_rule, crystalio::ChargeRule::none);
  EXPECT_EQ(o.read.centre, "");
  // --help and --version parse alone, without the file, directory and --qm whose absence is
  // refused elsewhere.
  EXPECT_TRUE(parse_options({"--help"}).help);
  EXPECT_TRUE(parse_options({"--version"}).version);
}

// Each case is compared with the status and the full text, so a reworded message or a changed
// status fails here as well as a lost refusal.
TEST(EmbedOptions, RefusalsWithTheirWholeMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string thrown;
  };
  const std::string usage = "status 2: ";
  // The zone cases sit on or near their limits. With --qm=2 and --boundary=1 the sum is 3, so
  // --zone2=2.5 falls short; --radius=3 equals that sum and --radius=6 equals --zone2=6, and both
  // are refused because the radius must be strictly larger. In the last case --qm takes "-o" as
  // its value; its refusal comes before any complaint about the missing directory or the two loose
  // words left over.
  const Case cases[] = {
      {{"--qm=2", "-o", "d"}, usage + "no structure file"},
      {{"--qm=2", "-o", "d", "a", "b"}, usage + "more than one structure file ('a', 'b')"},
      {{"--qm=2", "a"}, usage + "no output directory (-o DIR)"},
      {{"--qm=2", "--output=", "a"}, usage + "--output: empty directory name"},
      {{"-o", "d", "a"}, usage + "no quantum region (--qm R)"},
      {{"--qm=0", "-o", "d", "a"}, usage + "--qm: a positive distance in Angstrom, got '0'"},
      {{"--qm=2x", "-o", "d", "a"}, usage + "--qm: a positive distance in Angstrom, got '2x'"},
      {{"--qm=2", "--boundary=-1", "-o", "d", "a"}, usage + "--boundary: a non-negative distance in Angstrom, got '-1'"},
      {{"--qm=2", "--radius=inf", "-o", "d", "a"}, usage + "--radius: a positive distance in Angstrom, got 'inf'"},
      {{"--qm=2", "--seed=-1", "-o", "d", "a"}, usage + "--seed: a whole number from 0, got '-1'"},
      {{"--qm=2", "--mult=0", "-o", "d", "a"}, usage + "--mult: a whole number from 1, got '0'"},
      {{"--qm=2", "--to=vasp", "-o", "d", "a"}, usage + "--to: orca, gaussian, nwchem, turbomole, xtb or psi4, got 'vasp'"},
      {{"--qm=2", "--method=", "-o", "d", "a"}, usage + "--method: empty value"},
      {{"--qm=2", "--method=a\tb", "-o", "d", "a"}, usage + "--method: a control character in 'a\tb'"},
      {{"--qm=2", "--ecp", "SDD", "-o", "d", "a"}, usage + "--ecp: expected EL=NAME, e.g. --ecp Mg=SDD, got 'SDD'"},
      {{"--qm=2", "--ecp", "Qq=SDD", "-o", "d", "a"}, usage + "--ecp: 'Qq' is not an element symbol"},
      {{"--qm=2", "--ecp", "Mg=S D", "-o", "d", "a"},
       usage + "--ecp: a pseudopotential name is one word without quotes, got 'S D'"},
      {{"--qm=2", "--boundary=1", "--zone2=2.5", "-o", "d", "a"},
       usage + "zone radii out of order: --zone2 must reach at least --qm plus --boundary"},
      {{"--qm=2", "--zone2=6", "--radius=6", "-o", "d", "a"}, usage + "zone radii out of order: --radius must exceed --zone2"},
      {{"--qm=2", "--boundary=1", "--radius=3", "-o", "d", "a"},
       usage + "zone radii out of order: --radius must exceed --qm plus --boundary"},
      {{"--qm=2", "--to=xtb", "--method=gfnff", "-o", "d", "a"},
       usage + "--method: xtb takes point charges under gfn1 or gfn2 only, got 'gfnff'"},
      {{"--qm=2", "--to=psi4", "--method=scf'", "-o", "d", "a"},
       usage + "--method: psi4's method takes no quote or backslash, got 'scf''"},
      {{"--qm=2", "--bogus", "-o", "d", "a"}, usage + "unknown option '--bogus'"},
      {{"--qm", "-o", "d", "a"}, usage + "--qm: a positive distance in Angstrom, got '-o'"},
  };
  for (const Case& c : cases) {
    // The trace needs at least one argument in a case, because back() on an empty vector is
    // undefined.
    SCOPED_TRACE(c.args[0] + " ... " + c.args.back());
    // A command line that is accepted yields an empty string, which differs from all the expected
    // texts, so it fails instead of passing unnoticed.
    EXPECT_EQ(test::thrown_with_status([&] { parse_options(c.args); }), c.thrown);
  }
}

}  // namespace
}  // namespace kestrin::embed
