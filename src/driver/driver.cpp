#include "driver/driver.h"

#include <cstdint>
#include <cstring>

#include "report/report.h"
#include "shell/shell.h"
#include "structure/structure.h"
#include "textio/field_render.h"
#include "textio/line_reader.h"
#include "textio/locations.h"
#include "textio/record_writer.h"
#include "textio/terminate.h"

namespace kestrin {

namespace {

// The tables live for the whole process and are reused by every run.
Structure structure_table;
Ligands ligand_table;

// A NaN that no parse produces: the cutoff is still unassigned while it holds this.
constexpr uint64_t unassigned_bits = 0x7ff4dead0000beefull;
// Bohr (3.7 Angstrom): the cutoff when the argument gives none; it takes in
// the first shell or two of a usual ionic crystal.
constexpr double default_rcut = 7.0;
// Arguments: the structure file's name, then the cutoff.
constexpr int incoor_arg = 1;
constexpr int cutoff_arg = 2;

double settle_cutoff(const std::string& cutoff_text) {
  double rcut;
  std::memcpy(&rcut, &unassigned_bits, sizeof rcut);
  const Target t[1] = {Target::of_real(&rcut)};
  int32_t status = 0;
  Outcome o = parse_values(cutoff_text, 1, line_width, t, loc::parse_cutoff, handle_status, &status);
  uint64_t bits;
  std::memcpy(&bits, &rcut, sizeof bits);
  // A list that assigns nothing (",5", "/", "2*") counts as no value at all.
  if (o != Outcome::ok || bits == unassigned_bits) {
    rcut = default_rcut;
    write_record(Dest::console, loc::default_cutoff, "(a,f9.2,a)", {"ligands cutoff set to:", rcut, " Bohr"});
  }
  return rcut;
}

// The search; unless it is complete, its failure line and the stop.
void search_step(const Structure& s, double rcut, const Geometry& g, Ligands& lig, int64_t budget,
                 SearchResult* search) {
  const SearchResult r = shell_search(s, rcut, g, lig, budget);
  if (search) *search = r;
  if (r.end == SearchEnd::complete) return;
  if (r.end == SearchEnd::overflow) {
    write_record(Dest::console, loc::too_many_ligands, "(a,i9,a)",
                 {"this cutoff leads to more than", max_ligands, " neibors. too many, try smaller cutoff"});
  } else {
    write_record(Dest::console, loc::too_degenerate, "(a)", {"this cell is too degenerate to search, check the lattice vectors"});
  }
  stop_with_text("error", status_failed);
}

void run_sequence(int argc, char** argv, int64_t budget, SearchResult* search) {
  Structure& s = structure_table;
  Ligands& lig = ligand_table;
  clear_structure(s);
  // Both arguments are taken as 80-character texts, like the lines of the file.
  const std::string incoor_name = fetch_argument(argc, argv, incoor_arg, line_width);
  const std::string cutoff_text = fetch_argument(argc, argv, cutoff_arg, line_width);
  write_record(Dest::console, loc::echo_incoor, "(2a)", {"ligands for incoor file: ", incoor_name});
  LineReader file;
  file.open_file(incoor_name, loc::open_structure);
  write_record(Dest::console, loc::echo_cutoff, "(2a)", {"ligands cutoff in bohr: ", cutoff_text});
  const double rcut = settle_cutoff(cutoff_text);
  const StructureInput in{file, Echo::on};
  read_structure(s, in, incoor_name);
  charge_stage(s, in);
  const Geometry g = lattice_geometry(s.cell, rcut);
  write_record(Dest::console, loc::geometry_line, "(a,3i3,9f8.2)", {"ck_n", g.n[0], g.n[1], g.n[2], g.len[0], g.len[1], g.len[2], rcut});
  report_open_step(s, file);
  search_step(s, rcut, g, lig, budget, search);
  indexx(lig.nlig, lig.rr, lig.ind);
  report_body_step(s, lig);
}

int run_all(int argc, char** argv, int console_fd, bool pipe_signal, int64_t budget, SearchResult* search) {
  reset_writer(console_fd, pipe_signal);
  set_sign_zero(true);
  int status = status_ok;
  try {
    run_sequence(argc, argv, budget, search);
  } catch (const RunEnd& e) {
    status = e.status;
    if (!e.report.empty()) write_report_lines(e.report);
  }
  return finish_output(status);
}

}  // namespace

int run(int argc, char** argv, int console_fd, bool pipe_signal) {
  return run_all(argc, argv, console_fd, pipe_signal, search_budget, nullptr);
}

int run(int argc, char** argv, int console_fd, int64_t budget, SearchResult* search) {
  return run_all(argc, argv, console_fd, false, budget, search);
}

}  // namespace kestrin
