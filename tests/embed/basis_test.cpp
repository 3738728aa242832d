// What kestrin-embed believes of NWChem's basis library, against the library
// NWChem installs: which elements every def2 set holds, def2-ECP's core
// sizes, and the sets a refusal names; and the refusal's whole line.
#include "embed/basis.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "process.h"
#include "quantum_codes.h"
#include "structure/elements.h"

namespace kestrin::embed {
namespace {

namespace fs = std::filesystem;

// Debian's place for NWChem's library, unless NWCHEM_BASIS_LIBRARY says.
fs::path library() {
  const char* env = std::getenv("NWCHEM_BASIS_LIBRARY");
  return env ? fs::path(env) : fs::path("/usr/share/nwchem/libraries");
}

// The elements of a library file (its `basis "Ce_..."` or `ecp "Sr_..."`
// entries), each with the number after `nelec` where it has one.
std::map<int, int> entries(const std::string& set) {
  std::ifstream in(library() / set);
  EXPECT_TRUE(in) << "no " << (library() / set);
  std::map<int, int> z;
  int last = 0;
  for (std::string l; std::getline(in, l);) {
    const auto w = codes::words(l);
    if (w.size() >= 2 && (w[0] == "basis" || w[0] == "ecp") && w[1].size() > 1 && w[1][0] == '"') {
      last = atomic_number(w[1].substr(1, w[1].find('_') - 1));
      if (last > 0) z.emplace(last, 0);
    } else if (w.size() >= 3 && w[1] == "nelec" && last > 0) {
      z[last] = std::stoi(w[2]);
    }
  }
  return z;
}

TEST(NwchemBasis, AgreesWithTheInstalledLibrary) {
  KESTRIN_NEED_CODE(nwchem, "nwchem", "nwchem");
  for (const char* set : {"def2-svp", "def2-svpd", "def2-tzvp", "def2-tzvpp", "def2-qzvp", "def2-qzvpp"}) {
    const std::map<int, int> has = entries(set);
    for (int z = 1; z <= max_atomic_number; ++z) EXPECT_EQ(nwchem_def2_has(z), has.count(z) == 1) << set << " " << z;
  }
  const std::map<int, int> ecp = entries("def2-ecp");
  for (int z = 1; z <= max_atomic_number; ++z) {
    EXPECT_EQ(def2_ecp_core(z), ecp.count(z) ? ecp.at(z) : 0) << z;
    for (const std::string& set : nwchem_sets_with(z)) EXPECT_EQ(entries(set).count(z), 1u) << set << " " << z;
  }
  // Every element def2 lacks up to Lr has a set to name.
  for (int z = 58; z <= 103; ++z) EXPECT_TRUE(nwchem_def2_has(z) || !nwchem_sets_with(z).empty()) << z;
}

TEST(NwchemBasis, NamesOfSets) {
  struct Case {
    const char* method;
    const char* basis;
    bool def2, spherical;
  };
  const Case cases[] = {
      {"PBE0 def2-SVP", "def2-svp", true, true},   {"PBE1PBE/Def2SVP", "def2svp", true, true},
      {"pbe0/def2-tzvp", "def2-tzvp", true, true}, {"b3lyp 6-31G*", "6-31g*", false, false},
      {"hf sto-3g", "sto-3g", false, false},       {"pbe0 cc-pVDZ", "cc-pvdz", false, true},
      {"gfn2", "gfn2", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(basis_of(c.method), c.basis);
    EXPECT_EQ(is_def2(basis_of(c.method)), c.def2) << c.method;
    EXPECT_EQ(is_spherical(basis_of(c.method)), c.spherical) << c.method;
  }
  // Sr keeps 38 - 28 under def2, all 38 otherwise; Ce (no def2-ECP) its 58.
  EXPECT_EQ(nuclear_charge(38, "def2-svp"), 10);
  EXPECT_EQ(nuclear_charge(38, "6-31g*"), 38);
  EXPECT_EQ(nuclear_charge(56, "def2-svp"), 10);
  EXPECT_EQ(nuclear_charge(82, "def2-tzvp"), 22);
  EXPECT_EQ(nuclear_charge(58, "def2-svp"), 58);
}

TEST(NwchemBasis, ElementWithoutTheSetIsRefusedNamingThoseThatHaveIt) {
  proc::TempDir d;
  proc::Options o;
  o.program = KESTRIN_EMBED_BIN;
  const std::string garnet = std::string(KESTRIN_SOURCE_DIR) + "/examples/garnet_yag_ce.coord";
  const proc::Result r = proc::run(d.path(), {garnet, "--charges=guess", "--centre=Ce", "--qm=1", "--to=nwchem", "-o", "out"}, o);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "kestrin-embed: --method: NWChem's basis library has no def2-svp for Ce (sets that have it: x2c-svpall, "
            "x2c-tzvpall, ano-rcc, sarc-dkh, sarc-zora)\nTry 'kestrin-embed --help' for more information.\n");
  EXPECT_FALSE(fs::exists(d.path() / "out"));
}

}  // namespace
}  // namespace kestrin::embed
