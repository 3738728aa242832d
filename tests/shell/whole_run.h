// Whole runs inside the test process, so that a test sees how the shell
// search went (its strategy, end and work) besides what the run wrote.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "process.h"
#include "shell/shell.h"

namespace kestrin::shell_test {

struct WholeRun {
  int status = -1;
  std::string console, err, report;  // report: ligands.dat, empty when absent
  SearchResult search;
};

// Runs `kestrin s.coord <cutoff>` on `file` in a scratch directory.
inline WholeRun run_whole(const std::string& file, const std::string& cutoff, int64_t budget = search_budget) {
  namespace fs = std::filesystem;
  proc::TempDir dir;
  proc::write_file(dir / "s.coord", file);
  const fs::path home = fs::current_path();
  fs::current_path(dir.path());
  const int console = ::open("console", O_RDWR | O_CREAT | O_TRUNC, 0644);
  const int err = ::open("stderr", O_RDWR | O_CREAT | O_TRUNC, 0644);
  const int saved = ::dup(2);
  ::dup2(err, 2);
  std::vector<std::string> args{"kestrin", "s.coord", cutoff};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  WholeRun r;
  r.search.end = SearchEnd::complete;
  r.search.strategy = Strategy::none;
  r.status = run(static_cast<int>(args.size()), argv.data(), console, budget, &r.search);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(console);
  ::close(err);
  r.console = proc::read_file(dir / "console");
  r.err = proc::read_file(dir / "stderr");
  if (fs::exists(dir / "ligands.dat")) r.report = proc::read_file(dir / "ligands.dat");
  fs::current_path(home);
  return r;
}

inline const char* strategy_name(Strategy s) {
  switch (s) {
    case Strategy::none: return "none";
    case Strategy::box: return "box";
    case Strategy::infinite_cutoff: return "infinite_cutoff";
    case Strategy::bounded: return "bounded";
    case Strategy::dependent: return "dependent";
    case Strategy::reduced: return "reduced";
  }
  return "?";
}

inline const char* end_name(SearchEnd e) {
  switch (e) {
    case SearchEnd::complete: return "complete";
    case SearchEnd::overflow: return "overflow";
    case SearchEnd::too_degenerate: return "too_degenerate";
  }
  return "?";
}

inline constexpr const char* too_degenerate_line = "this cell is too degenerate to search, check the lattice vectors\n";

}  // namespace kestrin::shell_test
