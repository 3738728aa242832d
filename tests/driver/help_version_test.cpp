// kestrin -h, --help and --version, each as the only argument; with anything
// beside it, or written as ./--help, the name is a structure file as before.
#include <gtest/gtest.h>

#include <string>

#include "process.h"

namespace {

using namespace kestrin::proc;

TEST(HelpVersion, AloneTheyPrintAndLeaveNoReport) {
  TempDir dir;
  const Result help = run(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: kestrin STRUCTURE_FILE [CUTOFF_BOHR]\n", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  const Result h = run(dir.path(), {"-h"});
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.out, help.out);
  EXPECT_EQ(h.err, "");
  const Result version = run(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kestrin 1.0\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "ligands.dat"));
}

TEST(HelpVersion, WithACutoffOrAPathTheNameIsAStructureFile) {
  TempDir dir;
  write_file(dir / "--help", text::kMgO);
  write_file(dir / "-h", text::kMgO);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help", "5"}, {"./--help"}, {"-h", "5"}, {"./-h"}}) {
    std::filesystem::remove(dir / "ligands.dat");
    const Result r = run(dir.path(), args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("ligands for incoor file: " + args[0], 0), 0u) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "ligands.dat"));
  }
}

}  // namespace
