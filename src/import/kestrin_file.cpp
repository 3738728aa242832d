#include "import/kestrin_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "structure/load.h"

namespace kestrin::import {

namespace {

// Standard input goes through a file, since kestrin's reader opens one.
class TempCopy {
 public:
  explicit TempCopy(const std::string& text) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kestrin-import-XXXXXX").string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) throw InputError("cannot make a temporary file for standard input");
    name_ = tmpl;
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n <= 0) {
        ::close(fd);
        throw InputError("cannot write a temporary file for standard input");
      }
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
  TempCopy(const TempCopy&) = delete;
  TempCopy& operator=(const TempCopy&) = delete;
  ~TempCopy() { ::unlink(name_.c_str()); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace

Crystal read_kestrin_file(const std::string& input, const std::string& text) {
  StructureFile f;
  LoadError err;
  bool ok;
  if (input == "-") {
    TempCopy copy(text);
    ok = load_structure(copy.name(), f, err);
  } else {
    ok = load_structure(input, f, err);
  }
  if (!ok) throw InputError("kestrin stops on this file: " + err.message + " (statement " + std::to_string(err.loc) + ")");
  Crystal c;
  c.format = "kestrin";
  c.cluster = f.cluster;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) c.cell[i][j] = f.cell[j][i];
  }
  for (std::size_t i = 0; i < f.el.size(); ++i) {
    Ion ion;
    ion.el = f.el[i];
    for (int j = 0; j < 3; ++j) ion.xyz[j] = f.xyz[i][j];
    c.ions.push_back(ion);
  }
  if (f.hirshfeld) c.q = f.q;
  return c;
}

}  // namespace kestrin::import
