// kestrin structure files through kestrin-import again: read by kestrin's own
// reader, written back with the same doubles, re-centred with their charges.
#include <gtest/gtest.h>

#include "import/import_run.h"

namespace kestrin::proc {
namespace {

// From "$cell" (or "$coor") to the end: everything but the comment lines.
std::string body(const std::string& file) {
  std::size_t at = file.find("\n$");
  return at == std::string::npos ? "" : file.substr(at + 1);
}

TEST(ImportRoundTrip, KestrinFileGivesTheSameCellAndIons) {
  TempDir dir;
  for (const char* cif : {"corundum.cif", "yag.cif"}) {
    ASSERT_EQ(run_import(dir.path(), {"--charges=formal", "-o", "a.coord", data_path(cif)}).status, 0);
    const Result again = run_import(dir.path(), {"--charges=formal", "-o", "b.coord", "a.coord"});
    ASSERT_EQ(again.status, 0) << again.err;
    const std::string a = read_file(dir / "a.coord"), b = read_file(dir / "b.coord");
    EXPECT_NE(b.find("# format: kestrin\n"), std::string::npos);
    EXPECT_EQ(body(b), body(a)) << cif;
    // Standard input goes the same way.
    Options opt;
    opt.stdin_path = (dir / "a.coord").string();
    const Result piped = run_import(dir.path(), {"--charges=formal", "--format=kestrin", "-"}, opt);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(body(piped.out), body(a));
  }
}

TEST(ImportRoundTrip, RecentringCarriesTheChargeBlock) {
  TempDir dir;
  ASSERT_EQ(run_import(dir.path(), {"--charge", "Ti=2.5", "--charge", "O=-1.25", "-o", "a.coord",
                                    data_path("rutile.cif")})
                .status,
            0);
  const Result r = run_import(dir.path(), {"--centre", "3", "-o", "b.coord", "a.coord"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string b = read_file(dir / "b.coord");
  EXPECT_NE(b.find("# charges: the source file's charge block\n"), std::string::npos) << b;
  // The charge in columns 41-49, behind the ion number and its symbol.
  const std::string first = "     1  O" + std::string(32, ' ') + "-1.25000\n";
  const std::string second = "     2  Ti" + std::string(32, ' ') + "2.50000\n";
  EXPECT_NE(b.find("\n" + first + second), std::string::npos) << b;
  const Shell s = first_shell(dir, "b.coord", "5");
  EXPECT_NE(s.console.find("\nHirshfeld charges O    -1.250\n"), std::string::npos) << s.console.substr(0, 500);
  EXPECT_EQ(s.count, 2);
  EXPECT_EQ(s.elements, "Ti");
  EXPECT_NEAR(s.r, 1.9486, shell_room);
}

// kestrin-import run by the shell, as `script` with $0 the program and $1 `arg`.
Result run_import_in_shell(const TempDir& dir, const std::string& script, const std::string& arg = {}) {
  Options opt;
  opt.program = "/bin/sh";
  return run(dir.path(), {"-c", script, KESTRIN_IMPORT_BIN, arg}, opt);
}

// A pipe can be read only once: the kestrin file's bytes are the ones read
// for the format check, not a second open of the name.
TEST(ImportRoundTrip, AKestrinFileFromAPipe) {
  TempDir dir;
  ASSERT_EQ(run_import(dir.path(), {"--charges=oxidation", "-o", "a.coord", data_path("corundum.cif")}).status, 0);
  const std::string a = read_file(dir / "a.coord");
  for (const std::string input : {"/dev/stdin", "-"}) {
    SCOPED_TRACE(input);
    const Result r = run_import_in_shell(dir, "cat a.coord | \"$0\" -o b.coord " + input);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(body(read_file(dir / "b.coord")), body(a));
  }
}

// Standard input needs no temporary file, wherever the temporary directory
// is and however long its name.
TEST(ImportRoundTrip, StandardInputUnderALongTemporaryDirectory) {
  TempDir dir;
  ASSERT_EQ(run_import(dir.path(), {"--charges=oxidation", "-o", "a.coord", data_path("corundum.cif")}).status, 0);
  const std::filesystem::path tmp = dir / std::string(100, 't');
  std::filesystem::create_directory(tmp);
  const Result r = run_import_in_shell(dir, "TMPDIR=\"$1\" exec \"$0\" -o b.coord - < a.coord", tmp.string());
  EXPECT_EQ(r.signal, 0);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(body(read_file(dir / "b.coord")), body(read_file(dir / "a.coord")));
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

TEST(ImportRoundTrip, AFileKestrinRefusesIsRefused) {
  TempDir dir;
  write_file(dir / "bad.coord", "$cell\n  1 0 0\n  0 1 0\n");
  const Result r = run_import(dir.path(), {"-o", "out.coord", "bad.coord"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "kestrin-import: bad.coord: kestrin stops on this file: Error: no lattice cell found (statement 253)\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.coord"));
}

}  // namespace
}  // namespace kestrin::proc
