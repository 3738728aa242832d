// The companion programs' file layer: whole reads from files, pipes and
// standard input; replacing a file only once it is complete.
#include "fileio/whole_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <thread>

#include "process.h"

namespace kestrin {
namespace {

using proc::TempDir;
using proc::read_file;
using proc::write_file;

// Bytes that are not all alike, so a piece read twice or lost shows.
std::string sample(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t k = 0; k < n; ++k) s[k] = static_cast<char>('a' + (k * 7 + k / 251) % 26);
  return s;
}

// The permission bits of a file.
mode_t mode_of(const std::filesystem::path& p) {
  struct stat st{};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Writes `bytes` into a pipe from another thread, in small pieces, and gives
// the pipe's reading end.
class Pipe {
 public:
  explicit Pipe(std::string bytes) {
    EXPECT_EQ(::pipe(fds_), 0);
    writer_ = std::thread([this, b = std::move(bytes)] {
      constexpr std::size_t piece = 1000;  // far below a pipe's capacity: many reads
      for (std::size_t at = 0; at < b.size(); at += piece) {
        const std::string_view part = std::string_view(b).substr(at, piece);
        if (::write(fds_[1], part.data(), part.size()) != static_cast<ssize_t>(part.size())) break;
      }
      ::close(fds_[1]);
    });
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    writer_.join();
    ::close(fds_[0]);
  }
  int read_end() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
  std::thread writer_;
};

TEST(ReadWhole, APipeToItsEnd) {
  const std::string bytes = sample(200000);  // several reads of the layer's chunk
  Pipe p(bytes);
  std::string got = "kept:";
  EXPECT_EQ(read_whole(p.read_end(), got), 0);
  EXPECT_EQ(got, "kept:" + bytes);
}

TEST(ReadWhole, AFailedReadGivesTheErrorNumber) {
  std::string got;
  EXPECT_EQ(read_whole(-1, got), EBADF);
  EXPECT_EQ(got, "");
}

TEST(WholeFile, RegularFilesOfEverySize) {
  TempDir dir;
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, std::size_t{300001}}) {
    SCOPED_TRACE(n);
    const std::string bytes = sample(n);
    write_file(dir / "f", bytes);
    WholeFile f;
    EXPECT_EQ(f.open((dir / "f").string()), 0);
    EXPECT_EQ(f.bytes(), bytes);
  }
}

TEST(WholeFile, FilesThatCannotBeRead) {
  TempDir dir;
  WholeFile f;
  EXPECT_EQ(f.open((dir / "absent").string()), ENOENT);
  EXPECT_EQ(f.open(dir.path().string()), EISDIR);
  EXPECT_EQ(f.bytes(), "");
}

// "-" is standard input, a pipe here; a file called "-" is read by open().
TEST(WholeFile, StandardInputAndAFileNamedDash) {
  TempDir dir;
  write_file(dir / "-", "the file named dash\n");
  const std::string bytes = sample(70000);
  Pipe p(bytes);
  const int saved = ::dup(STDIN_FILENO);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(::dup2(p.read_end(), STDIN_FILENO), STDIN_FILENO);
  WholeFile in;
  const int err = in.open_argument("-");
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(in.bytes(), bytes);

  WholeFile named;
  EXPECT_EQ(named.open((dir / "-").string()), 0);
  EXPECT_EQ(named.bytes(), "the file named dash\n");
}

// Sets the file-creation mask for the life of the object.
class Umask {
 public:
  explicit Umask(mode_t m) : old_(::umask(m)) {}
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(ReplaceFile, NewFileGetsTheUsualModeAndNothingElseIsLeft) {
  TempDir dir;
  const Umask mask(027);
  EXPECT_EQ(replace_file((dir / "out").string(), "new\n"), 0);
  EXPECT_EQ(read_file(dir / "out"), "new\n");
  EXPECT_EQ(mode_of(dir / "out"), mode_t{0640});  // 0666 less 027
  EXPECT_EQ(dir.names(), (std::set<std::string>{"out"}));
}

TEST(ReplaceFile, AnExistingFileKeepsItsMode) {
  TempDir dir;
  write_file(dir / "out", "old\n");
  ASSERT_EQ(::chmod((dir / "out").c_str(), 0604), 0);
  EXPECT_EQ(replace_file((dir / "out").string(), "new\n"), 0);
  EXPECT_EQ(read_file(dir / "out"), "new\n");
  EXPECT_EQ(mode_of(dir / "out"), mode_t{0604});
  EXPECT_EQ(dir.names(), (std::set<std::string>{"out"}));
}

TEST(ReplaceFile, AFailedRenameLeavesTheTargetAndNoTemporary) {
  TempDir dir;
  std::filesystem::create_directory(dir / "target");
  write_file(dir / "target" / "inside", "kept\n");
  EXPECT_EQ(replace_file((dir / "target").string(), "new\n"), EISDIR);
  EXPECT_EQ(dir.names(), (std::set<std::string>{"target"}));
  EXPECT_EQ(read_file(dir / "target" / "inside"), "kept\n");
}

// A FIFO (as /dev/null or /dev/stdout would be) is written through, not
// replaced by a regular file of the same name.
TEST(ReplaceFile, APipeIsWrittenThroughAndStaysAPipe) {
  TempDir dir;
  const std::filesystem::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(replace_file(fifo.string(), "new\n"), 0);
  char buf[16] = {};
  EXPECT_EQ(::read(reader, buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "new\n");
  ::close(reader);
  struct stat st {};
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(dir.names(), (std::set<std::string>{"fifo"}));
}

TEST(ReplaceFile, NoDirectoryToWriteIn) {
  TempDir dir;
  EXPECT_EQ(replace_file((dir / "none" / "out").string(), "new\n"), ENOENT);
  EXPECT_EQ(dir.names(), std::set<std::string>{});
}

TEST(PendingFile, UncommittedLeavesNoTrace) {
  TempDir dir;
  write_file(dir / "out", "old\n");
  {
    PendingFile f;
    ASSERT_EQ(f.create((dir / "out").string()), 0);
    f.write("half of it");
    EXPECT_EQ(dir.names().size(), 2u) << "the temporary file sits beside the target";
  }
  EXPECT_EQ(read_file(dir / "out"), "old\n");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"out"}));
}

TEST(PendingFile, PiecesArriveInOrder) {
  TempDir dir;
  PendingFile f;
  ASSERT_EQ(f.create((dir / "out").string()), 0);
  f.write("one ");
  f.write("");
  f.write("two\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "out")) << "the target appears only on commit";
  EXPECT_EQ(f.commit(), 0);
  EXPECT_EQ(read_file(dir / "out"), "one two\n");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"out"}));
}

}  // namespace
}  // namespace kestrin
