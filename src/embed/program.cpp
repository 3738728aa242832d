#include "embed/program.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>

#include "cli/error.h"
#include "cli/options.h"
#include "embed/charge_checks.h"
#include "embed/load.h"
#include "embed/options.h"
#include "embed/run.h"
#include "fileio/file_set.h"

#ifndef KESTRIN_VERSION
#define KESTRIN_VERSION "unknown"
#endif

namespace kestrin::embed {

namespace {

constexpr const char* program = "kestrin-embed";
// Writes every file beside its final name, then renames them all together:
// none appears unless every one was written, and a rename failing part-way
// leaves the directory as it was. A directory made here and left empty by a
// failure goes again.
void write_all_files(const std::string& dir, const std::vector<OutFile>& files) {
  const bool made = ::mkdir(dir.c_str(), 0777) == 0;
  if (!made && errno != EEXIST) throw cli::Error(dir, std::strerror(errno));
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw cli::Error(dir, "not a directory");
  std::vector<std::unique_ptr<PendingFile>> pending;
  std::vector<PendingFile*> set;
  auto fail = [&](std::size_t i, int e) {
    pending.clear();  // the temporaries go
    if (made) ::rmdir(dir.c_str());
    throw cli::Error(dir + "/" + files[i].name, std::strerror(e));
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto p = std::make_unique<PendingFile>();
    if (const int e = p->create(dir + "/" + files[i].name)) fail(i, e);
    p->write(files[i].text);
    set.push_back(p.get());
    pending.push_back(std::move(p));
  }
  std::size_t failed = 0;
  if (const int e = commit_together(set, failed)) fail(failed, e);
}

int embed(const Options& o, const std::string& name) {
  const Loaded in = load_crystal(o.input, o.read, o.neutralise);
  refuse_chargeless(in);
  refuse_guessed_anion_contacts(in);
  const Embedding e = embed_crystal(in, o, name);
  write_all_files(o.dir, e.files);
  for (const std::string& line : e.messages) std::cerr << program << ": " << name << ": " << line << '\n';
  return cli::status_ok;
}

// A fault of the crystal that a step finds without naming the file (its
// array, zones, potential or fit) is the input's.
int run(const Options& o) {
  const std::string name = cli::shown_input(o.input);
  try {
    return embed(o, name);
  } catch (cli::Error& e) {
    if (e.file.empty() && e.status == cli::status_input) e.file = name;
    throw;
  }
}

}  // namespace

int embed_main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return cli::run(program, [&] {
    const Options o = parse_options(args);
    if (cli::answered(o.help, o.version, program, usage_text, KESTRIN_VERSION)) return cli::status_ok;
    return run(o);
  });
}

}  // namespace kestrin::embed
