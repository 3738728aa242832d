// Runs the built kestrin binary as a separate process, the way a user would:
// in its own scratch directory, standard input from /dev/null, standard output
// and standard error captured apart, the exit status kept. Runs can be made as
// the unprivileged user 65534, since permission checks do not apply to root.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef KESTRIN_BIN
#error "KESTRIN_BIN must name the kestrin executable"
#endif

namespace kestrin::proc {

namespace fs = std::filesystem;

inline constexpr unsigned kNobody = 65534;

struct Result {
  std::string out;
  std::string err;
  int status = -1;         // exit status, -1 when killed by a signal
  int signal = 0;          // the signal that ended the process, if any
  bool timed_out = false;  // killed by us after the time limit

  // True when the process ended by itself and left no sanitizer report.
  bool clean_end() const {
    return signal == 0 && !timed_out && err.find("Sanitizer") == std::string::npos &&
           err.find("SUMMARY:") == std::string::npos;
  }
};

struct Options {
  bool unprivileged = false;     // run as uid/gid 65534 with no supplementary groups
  std::string stdout_path = {};  // when set, standard output goes to this file instead of a pipe
  int time_limit_seconds = 30;
  std::string program = {};     // the executable; empty: kestrin
  std::string stdin_path = {};  // when set, standard input comes from this file instead of /dev/null
  bool stdout_closed = false;   // standard output is a pipe whose reader has already gone
  bool sigpipe_ignored = false; // the program starts with SIGPIPE ignored, as under some shells
};

// A fresh scratch directory under the system temporary directory, removed
// with everything in it when the object goes away.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "kestrin-proc-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    // Tests take write permission away; give it back so that removal works.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }

  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

  // Lets the unprivileged user enter the directory and create files in it.
  void open_to_all() const { fs::permissions(path_, fs::perms::all); }

  // The names in the directory, sorted.
  std::set<std::string> names() const {
    std::set<std::string> r;
    for (const auto& e : fs::directory_iterator(path_)) r.insert(e.path().filename().string());
    return r;
  }

 private:
  fs::path path_;
};

inline void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

inline std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + p.string());
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// `text` blank padded (or cut) to exactly `width` bytes.
inline std::string pad(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

namespace detail {

// The binary as the unprivileged user can reach it: the build tree may sit
// below a directory that only root may enter, so a world-readable copy is
// made once per test process.
struct BinaryCopy {
  fs::path dir;
  std::string path;
  BinaryCopy() {
    std::string tmpl = (fs::temp_directory_path() / "kestrin-bin-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = tmpl;
    const fs::perms rx = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(dir, rx);
    fs::path copy = dir / "kestrin";
    fs::copy_file(KESTRIN_BIN, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, rx);
    path = copy.string();
  }
  BinaryCopy(const BinaryCopy&) = delete;
  BinaryCopy& operator=(const BinaryCopy&) = delete;
  ~BinaryCopy() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

inline const std::string& unprivileged_binary() {
  static const BinaryCopy copy;
  return copy.path;
}

inline double now_seconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace detail

// Runs kestrin with `args` (not counting the program name) in `dir`.
inline Result run(const fs::path& dir, const std::vector<std::string>& args, const Options& opt = {}) {
  std::vector<std::string> argv_s;
  if (opt.unprivileged) {
    argv_s = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
              detail::unprivileged_binary()};
  } else {
    argv_s = {opt.program.empty() ? std::string(KESTRIN_BIN) : opt.program};
  }
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_s) argv.push_back(s.data());
  argv.push_back(nullptr);

  int out_pipe[2] = {-1, -1};
  int err_pipe[2];
  int closed_pipe[2] = {-1, -1};
  if (opt.stdout_closed) {
    if (::pipe(closed_pipe) != 0) throw std::runtime_error("pipe failed");
    ::close(closed_pipe[0]);
  } else if (opt.stdout_path.empty() && ::pipe(out_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Child: only async-signal-safe calls from here on.
    if (::chdir(dir.c_str()) != 0) ::_exit(125);
    int in = ::open(opt.stdin_path.empty() ? "/dev/null" : opt.stdin_path.c_str(), O_RDONLY);
    if (in < 0 || ::dup2(in, 0) < 0) ::_exit(125);
    if (opt.stdout_closed) {
      if (::dup2(closed_pipe[1], 1) < 0) ::_exit(125);
    } else if (opt.stdout_path.empty()) {
      if (::dup2(out_pipe[1], 1) < 0) ::_exit(125);
    } else {
      int o = ::open(opt.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (o < 0 || ::dup2(o, 1) < 0) ::_exit(125);
    }
    if (::dup2(err_pipe[1], 2) < 0) ::_exit(125);
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    ::signal(SIGPIPE, opt.sigpipe_ignored ? SIG_IGN : SIG_DFL);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }

  if (out_pipe[1] >= 0) ::close(out_pipe[1]);
  if (closed_pipe[1] >= 0) ::close(closed_pipe[1]);
  ::close(err_pipe[1]);

  Result r;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  const double deadline = detail::now_seconds() + opt.time_limit_seconds;
  int open_count = (out_pipe[0] >= 0 ? 1 : 0) + 1;
  char buf[65536];
  while (open_count > 0) {
    double left = deadline - detail::now_seconds();
    if (left <= 0) {
      ::kill(pid, SIGKILL);
      r.timed_out = true;
      break;
    }
    int n = ::poll(fds, 2, static_cast<int>(left * 1000) + 1);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);

  int ws = 0;
  while (::waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(ws)) {
    r.status = WEXITSTATUS(ws);
  } else if (WIFSIGNALED(ws)) {
    r.signal = WTERMSIG(ws);
  }
  return r;
}

// The two lines of a fatal report on a file statement.
inline std::string fatal_report(int loc, int unit, const std::string& file, const std::string& message) {
  return "At line " + std::to_string(loc) + " of file kestrin (unit = " + std::to_string(unit) + ", file = '" +
         file + "')\nOstrel runtime error: " + message + "\n";
}

// The two lines of a fatal report on a text span.
inline std::string fatal_report(int loc, const std::string& message) {
  return "At line " + std::to_string(loc) + " of file kestrin\nOstrel runtime error: " + message + "\n";
}

// Console lines that many runs share, built from their fixed texts.
namespace text {

inline std::string echo_lines(const std::string& name, const std::string& cutoff) {
  return "ligands for incoor file: " + pad(name, 80) + "\n" + "ligands cutoff in bohr: " + pad(cutoff, 80) + "\n";
}

inline const std::string kDefaultCutoff = "ligands cutoff set to:     7.00 Bohr\n";

// A 10 Bohr cube with Mg at a corner and O at the body centre: no ligand
// for any cutoff below 8.66 Bohr, so the console is short and fixed.
inline const std::string kMgO =
    "$cell\n"
    "  10 0 0\n"
    "  0 10 0\n"
    "  0 0 10\n"
    "$coor\n"
    "Mg 0 0 0\n"
    "O 5 5 5\n"
    "$end\n";

inline std::string cluster_warning(const std::string& name) {
  return "Warning, no cell vectors: cluster data are given in " + pad(name, 80) + "\n";
}

// The charge model's failure line: columns 1-60 of the last line read.
inline std::string ck_e(const std::string& last_line) { return "ck_E " + pad(last_line.substr(0, 60), 60) + "\n"; }

inline const std::string kGuess = "a wild guess for the charges is used\n please edit ligands.dat file if necessary\n";

inline std::string report_header(const std::string& el1) {
  return "    1.000000      x y z                   q          radius from " + pad(el1, 2) + "\n";
}

// The report after the header: the three blocks around the given lines.
inline std::string report_body(const std::string& el1, const std::string& charge_lines,
                               const std::string& coord_lines, const std::string& feff_lines) {
  const std::string zero = "        0.0000000000";
  return charge_lines + "End\n$coordinates\n" + pad(el1, 2) + "        " + zero + zero + zero + "\n" + coord_lines +
         "$end\nfeff input\n" + feff_lines;
}

inline std::string report(const std::string& el1, const std::string& charge_lines = "",
                          const std::string& coord_lines = "", const std::string& feff_lines = "") {
  return report_header(el1) + report_body(el1, charge_lines, coord_lines, feff_lines);
}

}  // namespace text

}  // namespace kestrin::proc
