// The example files as the tool reads them, and a run of the tool on one
// with its ligands.dat read back (included by example_crystal_test.cpp).
#pragma once

#include "example_crystals.h"

namespace {

// ---------------------------------------------------------------------------
// The structure file as the tool reads it

std::string example_path(const std::string& file) { return std::string(KESTRIN_SOURCE_DIR) + "/examples/" + file; }

std::vector<std::string> read_lines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Structure read_example(const std::string& file) {
  const auto lines = read_lines(example_path(file));
  Structure s{{Vec{100, 0, 0}, Vec{0, 100, 0}, Vec{0, 0, 100}}, {}};
  std::size_t k = 0;
  while (k < lines.size() && lines[k].rfind("$cell", 0) != 0 && lines[k].rfind("$coor", 0) != 0) ++k;
  if (k < lines.size() && lines[k].rfind("$cell", 0) == 0) {
    for (int i = 0; i < 3; ++i) {
      std::istringstream v(lines[k + 1 + i].substr(2));  // columns 1-2 are not read
      v >> s.cell[i].x >> s.cell[i].y >> s.cell[i].z;
    }
    k += 4;
    while (k < lines.size() && lines[k].rfind("$coor", 0) != 0) ++k;
  }
  for (++k; k < lines.size() && lines[k].rfind("$end", 0) != 0; ++k) {
    std::istringstream v(lines[k]);
    Ion ion;
    if (v >> ion.sym >> ion.pos.x >> ion.pos.y >> ion.pos.z) s.ions.push_back(ion);
  }
  return s;
}

// ---------------------------------------------------------------------------
// Running the tool and reading ligands.dat

struct Ligand {
  // point-charge block
  Vec angstrom;
  double q = 0;
  std::string sym;
  double distance_angstrom = 0;
  int rank = 0;
  // $coordinates block
  std::string coord_sym;
  Vec offset;  // Bohr
  double distance_bohr = 0;
  // feff block
  Vec feff_angstrom;
  std::string feff_sym;
  double feff_distance = 0;
  int ion = 0;
};

struct ToolRun {
  int status = -1;
  std::string out, err;
  std::vector<std::string> report;
  std::string header;
  std::string centre_line;
  std::vector<Ligand> ligands;
  std::string parse_error;  // empty when ligands.dat had the expected layout
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

double field(const std::string& line, std::size_t col, std::size_t width) {
  if (line.size() < col - 1 + width) return NAN;
  const std::string text = line.substr(col - 1, width);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return end == text.c_str() ? NAN : v;
}

std::string text_field(const std::string& line, std::size_t col, std::size_t width) {
  if (line.size() < col - 1 + width) return "";
  std::string t = line.substr(col - 1, width);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

void parse_report(ToolRun& run) {
  const auto& L = run.report;
  std::size_t k = 0;
  auto fail = [&](const std::string& why) {
    run.parse_error = why + " at line " + std::to_string(k + 1);
  };
  if (L.empty()) return fail("empty ligands.dat");
  run.header = L[k++];
  for (; k < L.size() && L[k] != "End"; ++k) {
    if (L[k].size() != 63) return fail("point-charge line of length " + std::to_string(L[k].size()));
    Ligand g;
    g.angstrom = {field(L[k], 1, 12), field(L[k], 13, 12), field(L[k], 25, 12)};
    g.q = field(L[k], 37, 9);
    g.sym = text_field(L[k], 48, 2);
    g.distance_angstrom = field(L[k], 50, 9);
    g.rank = static_cast<int>(field(L[k], 59, 5));
    run.ligands.push_back(g);
  }
  if (k + 2 >= L.size() || L[k + 1] != "$coordinates") return fail("no $coordinates block");
  k += 2;
  run.centre_line = L[k++];
  for (Ligand& g : run.ligands) {
    if (k >= L.size() || L[k].size() != 79) return fail("short $coordinates block");
    g.coord_sym = text_field(L[k], 1, 2);
    g.offset = {field(L[k], 11, 20), field(L[k], 31, 20), field(L[k], 51, 20)};
    g.distance_bohr = field(L[k], 71, 9);
    ++k;
  }
  if (k + 1 >= L.size() || L[k] != "$end" || L[k + 1] != "feff input") return fail("no feff block");
  k += 2;
  for (Ligand& g : run.ligands) {
    if (k >= L.size() || L[k].size() != 58) return fail("short feff block");
    g.feff_angstrom = {field(L[k], 1, 12), field(L[k], 13, 12), field(L[k], 25, 12)};
    g.feff_sym = text_field(L[k], 41, 2);
    g.feff_distance = field(L[k], 43, 12);
    g.ion = static_cast<int>(field(L[k], 55, 4));
    ++k;
  }
  if (k != L.size()) return fail("lines after the feff block");
}

// Runs the tool on a copy of the example in a fresh directory.
ToolRun run_example(const std::string& file, const std::string& cutoff) {
  ToolRun run;
  std::string tmpl = (fs::temp_directory_path() / "kestrin_crystal_XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) return run;
  const fs::path dir = tmpl;
  fs::copy_file(example_path(file), dir / file);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open("stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::string prog = "kestrin", a1 = file, a2 = cutoff;
    char* argv[] = {prog.data(), a1.data(), a2.data(), nullptr};
    execv(KESTRIN_BIN, argv);
    _exit(127);
  }
  int wstatus = 0;
  if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  run.out = slurp(dir / "stdout");
  run.err = slurp(dir / "stderr");
  if (fs::exists(dir / "ligands.dat")) {
    run.report = read_lines(dir / "ligands.dat");
    parse_report(run);
  } else {
    run.parse_error = "no ligands.dat";
  }
  fs::remove_all(dir);
  return run;
}

}  // namespace
