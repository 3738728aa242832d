#include "structure/load.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>

#include "structure/structure.h"
#include "textio/line_reader.h"
#include "textio/locations.h"
#include "textio/posix_io.h"
#include "textio/record_writer.h"
#include "textio/terminate.h"

namespace kestrin {

namespace {

// The bytes under a temporary name that fits kestrin's 80-column file name,
// removed when the copy goes away. Kestrin's reader opens a file by name, so
// text from standard input and files behind long paths are read through one.
class TempCopy {
 public:
  explicit TempCopy(std::string_view bytes) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kestrin-load-XXXXXX").string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return;
    name_ = tmpl;
    ok_ = write_whole(fd, bytes) == 0;
    ok_ = ::close(fd) == 0 && ok_;
  }
  TempCopy(const TempCopy&) = delete;
  TempCopy& operator=(const TempCopy&) = delete;
  ~TempCopy() {
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  bool ok() const { return ok_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  bool ok_ = false;
};

bool fits(const std::string& path) { return path.size() <= line_width && (path.empty() || path.back() != ' '); }

// While it lives, the console goes nowhere and fatal reports are held; then
// writer and reader are back in their start state, console to standard output.
class Quiet {
 public:
  Quiet() {
    reset_reader();
    reset_writer(-1);
    hold_reports(true);
  }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;
  ~Quiet() {
    reset_reader();
    reset_writer();
    hold_reports(false);
  }
};

}  // namespace

bool load_structure_text(const std::string& text, StructureFile& out, LoadError& err) {
  const TempCopy copy(text);
  if (!copy.ok()) {
    err = {0, "cannot write a temporary copy of the structure"};
    return false;
  }
  return load_structure(copy.name(), out, err);
}

bool load_structure(const std::string& path, StructureFile& out, LoadError& err) {
  if (!fits(path)) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || !bytes) {  // missing, unreadable, a directory, or empty
      err = {0, "cannot read " + path};
      return false;
    }
    return load_structure_text(bytes.str(), out, err);
  }
  const std::string& name = path;
  auto s = std::make_unique<Structure>();
  clear_structure(*s);
  std::string incoor(name);
  incoor.resize(line_width, ' ');
  try {
    Quiet quiet;
    open_structure_file(incoor, loc::open_structure);
    read_structure(*s, incoor);
    charge_stage(*s);
  } catch (const RunEnd& e) {
    err = {e.loc, e.message};
    return false;
  }

  out = StructureFile{crystal_of(*s), s->hirshfeld};
  return true;
}

}  // namespace kestrin
