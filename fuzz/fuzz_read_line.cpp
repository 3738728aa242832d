// Line reader on arbitrary files.
//
// The input is the whole file. It is read twice, from a file opened by name
// (kestrin's run) and from the bytes in memory (the library reader), each
// with status requested until the end, and every line is compared with a
// plain splitter written here from
// the rules: at most 80 data bytes, ended by LF, CR LF or a lone CR within
// them; a longer line loses its rest up to and including the next LF (a CR
// there is an ordinary byte); a last line without a line end counts. After
// the end, every further read is "Read past ENDFILE record" and the buffer
// keeps the last line.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "textio/line_reader.h"

using namespace kestrin;

namespace {

std::string path;  // of the file that every input is written to
std::string name80;

const uint8_t* cur_data;
size_t cur_size;

const char* source;  // "file" or "bytes": the reader being checked

[[noreturn]] void fail(const LineReader& in, const char* what, size_t line_no, const std::string& expected) {
  const std::string got(in.line());
  std::fprintf(stderr, "fuzz_read_line (%s): %s (line %zu)\n", source, what, line_no);
  std::fprintf(stderr, "expected: \"%s\"\ngot:      \"%s\"\nfile (%zu bytes):", expected.c_str(), got.c_str(),
               cur_size);
  for (size_t i = 0; i < cur_size; ++i) std::fprintf(stderr, " %02x", cur_data[i]);
  std::fprintf(stderr, "\n");
  std::abort();
}

std::vector<std::string> split(const uint8_t* d, size_t n) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < n) {
    std::string data;
    bool ended = false;
    while (i < n && data.size() < 80) {
      uint8_t c = d[i];
      if (c == '\n') {
        ++i;
        ended = true;
        break;
      }
      if (c == '\r') {
        ++i;
        if (i < n && d[i] == '\n') ++i;
        ended = true;
        break;
      }
      data += static_cast<char>(c);
      ++i;
    }
    if (!ended && data.size() == 80) {
      while (i < n && d[i] != '\n') ++i;
      if (i < n) ++i;  // the LF itself
    }
    data.resize(80, ' ');
    lines.push_back(data);
  }
  return lines;
}

void check(LineReader& in, const std::vector<std::string>& want) {
  std::string last(80, ' ');
  for (size_t k = 0;; ++k) {
    int32_t status = 0;
    Outcome o = in.read_line(79, handle_status, &status);
    if (k < want.size()) {
      if (o != Outcome::ok || status != 0) fail(in, "a line is not read", k + 1, want[k]);
      if (in.line() != want[k]) fail(in, "the line differs", k + 1, want[k]);
      last = want[k];
      continue;
    }
    if (o != Outcome::end || status != code_end) fail(in, "no end after the last line", k + 1, last);
    if (in.line() != last) fail(in, "end changes the line", k + 1, last);
    break;
  }
  for (int again = 0; again < 2; ++again) {
    int32_t status = 0;
    Outcome o = in.read_line(123, handle_status, &status);
    if (o != Outcome::error || status != code_past_end) {
      fail(in, "a read after the end is not 5008", want.size() + 1, last);
    }
    if (in.line() != last) fail(in, "a read past the end changes the line", want.size() + 1, last);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Memory-backed when there is one: truncating files on disk costs
  // milliseconds, and every input writes its files afresh.
  const bool shm = access("/dev/shm", W_OK) == 0;
  char dir[64];
  std::snprintf(dir, sizeof dir, "%s/kestrin_fuzz_XXXXXX", shm ? "/dev/shm" : "/tmp");
  if (!mkdtemp(dir)) {
    std::perror("mkdtemp");
    std::abort();
  }
  path = std::string(dir) + "/s.coord";
  static std::string made;
  made = dir;
  std::atexit([] {
    unlink(path.c_str());
    rmdir(made.c_str());
  });
  name80 = path;
  name80.resize(80, ' ');
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cur_data = data;
  cur_size = size;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) || close(fd) != 0) {
    std::perror("writing the input file");
    std::abort();
  }

  const std::vector<std::string> want = split(data, size);
  {
    source = "file";
    LineReader in;
    in.open_file(name80, 36);
    check(in, want);
  }
  source = "bytes";
  LineReader in(std::string_view(reinterpret_cast<const char*>(data), size));
  check(in, want);
  return 0;
}
