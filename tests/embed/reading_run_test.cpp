// kestrin-embed reads a crystal as kestrin-import does: every warning
// kestrin-import gives for a file and its options, kestrin-embed gives too,
// on standard error and in report.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

#ifndef KESTRIN_EMBED_BIN
#error "KESTRIN_EMBED_BIN must name the kestrin-embed executable"
#endif

namespace kestrin::proc {
namespace {

// An O-O pair 1.2 Angstrom apart (covalent radii sum 1.32) in a neutral cell.
const char* const close_anions =
    "MgO2 with an O-O pair 1.2 Angstrom apart\n1.0\n4.0 0.0 0.0\n0.0 4.0 0.0\n0.0 0.0 4.0\nMg O\n1 2\nDirect\n"
    "0.0 0.0 0.0\n0.5 0.5 0.35\n0.5 0.5 0.65\n";

std::vector<std::string> warning_lines(const std::string& err, const std::string& prefix) {
  std::vector<std::string> w;
  std::istringstream in(err);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(prefix, 0) == 0) w.push_back(l.substr(prefix.size()));
  return w;
}

TEST(EmbedReading, GivesEveryWarningOfKestrinImport) {
  struct Case {
    std::string file;
    std::vector<std::string> options;
    std::size_t warnings;  // kestrin-import's, counted by hand
  };
  TempDir d;
  write_file(d.path() / "oo.vasp", close_anions);
  const std::string ferropericlase = std::string(KESTRIN_SOURCE_DIR) + "/tests/import/data/ferropericlase.cif";
  const Case cases[] = {
      // "occupancy: site Mg1 0.9 kept as full; dropped Fe1 0.1"
      {ferropericlase, {"--occupancy=majority", "--charges=guess"}, 1},
      // "ions 2 (O) and 3 (O) are 1.2000 Angstrom apart, both negative, ..."
      {"oo.vasp", {"--charge", "Mg=2", "--charge", "O=-1"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> args = c.options;
    args.push_back(c.file);
    Options imp;
    imp.program = KESTRIN_IMPORT_BIN;
    std::vector<std::string> import_args = args;
    import_args.insert(import_args.end(), {"-o", "out.coord"});
    const Result i = run(d.path(), import_args, imp);
    ASSERT_EQ(i.status, 0) << i.err;
    const std::vector<std::string> expected = warning_lines(i.err, "kestrin-import: " + c.file + ": warning: ");
    EXPECT_EQ(expected.size(), c.warnings) << i.err;

    Options emb;
    emb.program = KESTRIN_EMBED_BIN;
    emb.time_limit_seconds = 120;
    args.insert(args.end(), {"--qm=2.5", "--radius=12", "--zone2=7", "-o", "out"});
    const Result e = run(d.path(), args, emb);
    ASSERT_EQ(e.status, 0) << e.err;
    const std::vector<std::string> given = warning_lines(e.err, "kestrin-embed: " + c.file + ": warning: ");
    const std::string report = read_file(d.path() / "out/report.txt");
    for (const std::string& w : expected) {
      EXPECT_NE(std::find(given.begin(), given.end(), w), given.end()) << w << "\n" << e.err;
      EXPECT_NE(report.find("\nwarning: " + w + "\n"), std::string::npos) << w;
    }
  }
}

}  // namespace
}  // namespace kestrin::proc
