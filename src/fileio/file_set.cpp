#include "fileio/file_set.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kestrin {

namespace {

struct Old {
  bool existed = false;
  std::string kept;  // a second name of the old file beside it; empty: none
};

Old keep_old(const std::string& target) {
  Old o;
  struct stat st{};
  if (::lstat(target.c_str(), &st) != 0) return o;
  o.existed = true;
  if (S_ISDIR(st.st_mode)) return o;  // no file to replace: its rename fails
  const std::filesystem::path t(target);
  std::filesystem::path dir = t.parent_path();
  if (dir.empty()) dir = ".";
  std::string leaf = t.filename().string();
  leaf.insert(leaf.begin(), '.');  // hidden, as the files being written are
  leaf.append(".old.XXXXXX");
  std::string name = (dir / leaf).string();
  // mkstemp finds a free name; the link then takes it.
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return o;
  ::close(fd);
  ::unlink(name.c_str());
  if (::link(target.c_str(), name.c_str()) == 0) o.kept = std::move(name);
  return o;
}

}  // namespace

int commit_together(const std::vector<PendingFile*>& files, std::size_t& failed) {
  for (std::size_t i = 0; i < files.size(); ++i)
    if (const int err = files[i]->finish()) {
      failed = i;
      return err;
    }
  std::vector<Old> old(files.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    if (!files[i]->written_through()) old[i] = keep_old(files[i]->target());
  int err = 0;
  std::size_t done = 0;
  while (done < files.size() && (err = files[done]->install()) == 0) ++done;
  if (err != 0) {
    failed = done;
    for (std::size_t i = 0; i < done; ++i) {
      if (files[i]->written_through()) continue;
      const std::string& target = files[i]->target();
      if (!old[i].kept.empty()) {
        if (::rename(old[i].kept.c_str(), target.c_str()) == 0) old[i].kept.clear();
      } else if (!old[i].existed) {
        ::unlink(target.c_str());
      }
    }
  }
  for (const Old& o : old)
    if (!o.kept.empty()) ::unlink(o.kept.c_str());
  return err;
}

}  // namespace kestrin
