// Whole runs on an arbitrary structure file and cutoff text.
//
// Input: byte 0 holds flags (bit 0: a stale ligands.dat is there before the
// run; bit 1: the structure file is called ligands.dat; bit 2: no cutoff
// argument; bit 3: a third argument), then the cutoff text up to the first
// LF, then the structure file. Each input is run twice in a working
// directory of its own, with the console, standard output and standard
// error caught in files. Checked:
//  - the status is 0, 1 or 2, and the run takes under a second of processor
//    time plus a share for each console line it writes and for each unit of
//    work its shell search counted (KESTRIN_FUZZ_RUN_MS sets another base):
//    a finding is time that neither the report nor the counted work
//    explains, that is a loop the search's budget does not see;
//  - both runs give the same bytes everywhere and count the same search
//    work (no state leaks between runs);
//  - nothing reaches standard output: the console is the descriptor given;
//  - the first console lines echo the arguments;
//  - when the report header is on the console, ligands.dat holds exactly the
//    console lines from the header on (all of them after a complete run,
//    so every report line is the same line on the console); otherwise
//    ligands.dat is as it was before the run;
//  - status 0 comes with an empty standard error, status 1 with one of the
//    tool's failure lines last on the console, status 2 with the two-line
//    report on standard error.

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "shell/shell.h"

namespace {

std::string base;      // capture files live here
std::string work;      // the runs' current directory
int real_stderr = -1;  // where findings are reported
int home = -1;         // the fuzzer's own directory, for its relative paths
long limit_ms = 1000;
// Writing the report is linear in its lines and the instrumented build
// renders a line some ten times slower than the release build (4000 ligands,
// about 12000 lines, took 1.07 s here against 0.11 s in release): a long
// report is not a slow search. Twice the measured 0.09 ms a line.
constexpr double ms_per_line = 0.2;
// The search's work units take some 8 ns in the release build; twelve
// times that covers the instrumented build.
constexpr double ms_per_unit = 1e-4;
// An eighth of the tool's budget: a spent one then takes some 0.4 s here,
// twice in a row within libFuzzer's 5 s timeout, and the runs that spend it
// still end the way the tool's do.
constexpr int64_t budget = kestrin::search_budget / 8;

const uint8_t* cur_data;
size_t cur_size;

constexpr std::string_view header_start = "    1.000000      x y z                   q          radius from ";
constexpr std::string_view stale_line = "stale line of an earlier run\n";

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
  const std::string shown = detail.size() > 6000 ? detail.substr(0, 3000) + "\n[...]\n" + detail.substr(detail.size() - 3000) : detail;
  dprintf(real_stderr, "fuzz_run: %s\n%s\ninput (%zu bytes):", what, shown.c_str(), cur_size);
  for (size_t i = 0; i < cur_size; ++i) dprintf(real_stderr, " %02x", cur_data[i]);
  dprintf(real_stderr, "\n");
  if (fchdir(home) != 0) std::perror("fchdir");  // the reproducer goes where it was asked
  std::abort();
}

void write_file(const std::string& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || close(fd) != 0) {
    dprintf(real_stderr, "fuzz_run: cannot write %s\n", path.c_str());
    std::abort();
  }
}

std::optional<std::string> read_file(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return std::nullopt;
  std::string s;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, n);
  close(fd);
  return s;
}

struct Outcome {
  int status;
  std::string console, out, err;
  std::optional<std::string> report;
  long ms;
  int64_t work;
  bool operator==(const Outcome& o) const {
    return status == o.status && console == o.console && out == o.out && err == o.err && report == o.report;
  }
};

double cpu_seconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int capture_fd(const std::string& name) {
  int fd = open((base + "/" + name).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    dprintf(real_stderr, "fuzz_run: cannot open %s\n", name.c_str());
    std::abort();
  }
  return fd;
}

Outcome run_once(std::vector<std::string>& args, const std::string& file_name, std::string_view file,
                 const std::optional<std::string>& stale) {
  unlink("ligands.dat");
  unlink("s.coord");
  write_file(file_name, file);
  if (stale) write_file("ligands.dat", *stale);

  int console = capture_fd("console");
  int out = capture_fd("stdout");
  int err = capture_fd("stderr");
  int saved_out = dup(1);
  std::fflush(stdout);
  dup2(out, 1);
  dup2(err, 2);

  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Processor time, not wall time: a busy machine must not fake a finding.
  const double t0 = cpu_seconds();
  kestrin::SearchResult search;
  const int status = kestrin::run(static_cast<int>(args.size()), argv.data(), console, budget, &search);
  const double t1 = cpu_seconds();

  dup2(saved_out, 1);
  dup2(real_stderr, 2);
  close(saved_out);
  close(console);
  close(out);
  close(err);

  Outcome r;
  r.status = status;
  r.console = *read_file(base + "/console");
  r.out = *read_file(base + "/stdout");
  r.err = *read_file(base + "/stderr");
  r.report = read_file("ligands.dat");
  r.ms = static_cast<long>((t1 - t0) * 1000);
  r.work = search.work;
  return r;
}

std::string last_line(const std::string& s) {
  if (s.empty() || s.back() != '\n') return {};
  size_t start = s.rfind('\n', s.size() - 2);
  return s.substr(start == std::string::npos ? 0 : start + 1, s.size() - 1 - (start == std::string::npos ? 0 : start + 1));
}

std::string pad80(std::string s) {
  s.resize(80, ' ');
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  real_stderr = dup(2);
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(real_stderr)));
  if (const char* ms = std::getenv("KESTRIN_FUZZ_RUN_MS")) limit_ms = std::atol(ms);
  // Memory-backed when there is one: truncating files on disk costs
  // milliseconds, and every input writes its files afresh.
  const bool shm = access("/dev/shm", W_OK) == 0;
  char dir[64];
  std::snprintf(dir, sizeof dir, "%s/kestrin_fuzz_run_XXXXXX", shm ? "/dev/shm" : "/tmp");
  if (!mkdtemp(dir)) {
    std::perror("mkdtemp");
    std::abort();
  }
  base = dir;
  work = base + "/run";
  std::atexit([] {
    for (const char* f : {"/run/s.coord", "/run/ligands.dat", "/console", "/stdout", "/stderr"})
      unlink((base + f).c_str());
    rmdir(work.c_str());
    rmdir(base.c_str());
  });
  home = open(".", O_RDONLY | O_DIRECTORY);
  if (home < 0 || mkdir(work.c_str(), 0755) != 0) {
    std::perror("work directory");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  cur_data = data;
  cur_size = size;
  const uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t lf = rest.find('\n');
  std::string cutoff(rest.substr(0, lf));
  std::string_view file = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
  cutoff = cutoff.substr(0, cutoff.find('\0'));  // an argument ends at its NUL

  const bool named_report = flags & 2;
  const std::string file_name = named_report ? "ligands.dat" : "s.coord";
  std::optional<std::string> stale;
  if ((flags & 1) && !named_report) {
    stale = std::string();
    for (int k = 0; k < 40; ++k) stale->append(stale_line);
  }
  std::vector<std::string> args{"kestrin", file_name};
  if (!(flags & 4)) args.push_back(cutoff);
  if (flags & 8) args.push_back("extra");

  if (chdir(work.c_str()) != 0) {
    std::perror("chdir");
    std::abort();
  }
  const Outcome a = run_once(args, file_name, file, stale);
  const Outcome b = run_once(args, file_name, file, stale);
  if (fchdir(home) != 0) {
    std::perror("fchdir");
    std::abort();
  }
  const std::optional<std::string> before = named_report ? std::optional<std::string>(file) : stale;

  const long lines = static_cast<long>(std::count(a.console.begin(), a.console.end(), '\n'));
  for (const Outcome* r : {&a, &b}) {
    const long allowed = limit_ms + static_cast<long>(ms_per_line * static_cast<double>(lines) +
                                                      ms_per_unit * static_cast<double>(r->work));
    if (r->ms > allowed)
      fail("a run takes too long", std::to_string(r->ms) + " ms of processor time for " + std::to_string(lines) +
                                       " console lines and " + std::to_string(r->work) + " units of search, over " +
                                       std::to_string(allowed) + " ms");
  }
  if (a.work != b.work) fail("a second search counts other work", std::to_string(a.work) + " " + std::to_string(b.work));
  if (!(a == b)) fail("a second run of the same input differs", "first console:\n" + a.console + "second console:\n" + b.console);
  if (a.status < 0 || a.status > 2) fail("exit status outside 0..2", std::to_string(a.status));
  if (!a.out.empty()) fail("the run wrote to standard output", a.out);

  // The echo lines.
  const std::string echo1 = "ligands for incoor file: " + pad80(file_name) + "\n";
  const std::string echo2 = "ligands cutoff in bohr: " + pad80(args.size() > 2 ? args[2] : "") + "\n";
  if (a.console.compare(0, echo1.size(), echo1) != 0) fail("first console line", a.console);
  if (a.console.compare(echo1.size(), echo2.size(), echo2) != 0) fail("second console line", a.console);

  // The report against the console.
  size_t header = a.console.find("\n" + std::string(header_start));
  if (header != std::string::npos) {
    const std::string from_header = a.console.substr(header + 1);
    if (!a.report) fail("header on the console but no ligands.dat", a.console);
    if (from_header.compare(0, a.report->size(), *a.report) != 0)
      fail("ligands.dat is not the console's lines from the header on", "report:\n" + *a.report + "console:\n" + a.console);
    if (a.status == 0 && from_header != *a.report)
      fail("after a complete run the console has lines the report lacks", "report:\n" + *a.report + "console:\n" + a.console);
  } else if (a.report != before) {
    fail("ligands.dat changed although no header was written",
         "report:\n" + a.report.value_or("(none)") + "console:\n" + a.console);
  }

  switch (a.status) {
    case 0:
      if (header == std::string::npos) fail("status 0 without a report", a.console);
      if (!a.err.empty()) fail("status 0 with standard error output", a.err);
      break;
    case 1: {
      const std::string last = last_line(a.console);
      const bool stop = a.err == "STOP error\n";
      if (!a.err.empty() && !stop) fail("status 1 with unexpected standard error", a.err);
      const bool own = last == "Error: no lattice cell found" || last == "Error: reading lattice cell" ||
                       last == " more than 500 ions/unit-cell is not allowed" ||
                       last == "this cutoff leads to more than    50000 neibors. too many, try smaller cutoff" ||
                       last == "this cell is too degenerate to search, check the lattice vectors";
      if (!own) fail("status 1 without one of the tool's failure lines last", last);
      if (stop != (last[0] == 't'))
        fail("\"STOP error\" goes with the too-many-ligands and the too-degenerate lines", a.err + last);
      break;
    }
    case 2: {
      size_t nl = a.err.find('\n');
      if (a.err.compare(0, 8, "At line ") != 0 || nl == std::string::npos ||
          a.err.compare(nl + 1, 22, "Ostrel runtime error: ") != 0 || a.err.find('\n', nl + 1) != a.err.size() - 1)
        fail("status 2 without the two-line report", a.err);
      break;
    }
  }
  return 0;
}
