// Files committed as one set: all appear, or the directory stays as it was.
#include "fileio/file_set.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <set>
#include <string>

#include "process.h"

namespace kestrin {
namespace {

using proc::TempDir;
using proc::read_file;
using proc::write_file;

std::set<std::string> names_in(const std::filesystem::path& dir) {
  std::set<std::string> s;
  for (const auto& e : std::filesystem::directory_iterator(dir)) s.insert(e.path().filename().string());
  return s;
}

struct Set {
  std::vector<std::unique_ptr<PendingFile>> files;
  std::vector<PendingFile*> ptrs;
  void add(const std::filesystem::path& p, const std::string& text) {
    files.push_back(std::make_unique<PendingFile>());
    ASSERT_EQ(files.back()->create(p), 0) << p;
    files.back()->write(text);
    ptrs.push_back(files.back().get());
  }
};

TEST(FileSet, AllAppearTogether) {
  TempDir d;
  write_file(d.path() / "a", "old a");
  Set s;
  s.add(d.path() / "a", "new a");
  s.add(d.path() / "b", "new b");
  std::size_t failed = 99;
  EXPECT_EQ(commit_together(s.ptrs, failed), 0);
  EXPECT_EQ(read_file(d.path() / "a"), "new a");
  EXPECT_EQ(read_file(d.path() / "b"), "new b");
  EXPECT_EQ(names_in(d.path()), (std::set<std::string>{"a", "b"}));  // nothing kept or left over
}

// The last target is a directory, so its rename fails after the others
// went through: the replaced file gets its old bytes back, the new one
// goes, and no temporary or kept copy stays.
TEST(FileSet, ARenameFailingPartWayPutsBackTheOthers) {
  TempDir d;
  write_file(d.path() / "a", "old a");
  std::filesystem::create_directory(d.path() / "c");
  write_file(d.path() / "c" / "inside", "x");
  Set s;
  s.add(d.path() / "a", "new a");
  s.add(d.path() / "b", "new b");
  s.add(d.path() / "c", "new c");
  std::size_t failed = 99;
  const int err = commit_together(s.ptrs, failed);
  EXPECT_NE(err, 0);
  EXPECT_EQ(failed, 2u);
  s.files.clear();
  EXPECT_EQ(read_file(d.path() / "a"), "old a");
  EXPECT_EQ(names_in(d.path()), (std::set<std::string>{"a", "c"}));
  EXPECT_EQ(read_file(d.path() / "c" / "inside"), "x");
}

}  // namespace
}  // namespace kestrin
