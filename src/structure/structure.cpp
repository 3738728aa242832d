#include "structure/structure.h"

#include <cstring>

#include "structure/charge_block.h"
#include "textio/line_reader.h"
#include "textio/locations.h"
#include "textio/record_writer.h"
#include "textio/terminate.h"

namespace kestrin {

namespace {

struct FormalCharge {
  char el[symbol_width + 1];  // with the terminating NUL
  double q;
};

// Columns of the structure file (1-based, inclusive), as its format fixes them.
constexpr int keyword_width = 5;  // "$cell" and "$coor" are tested on columns 1-5
constexpr int vector_first = 3;   // a vector line's components start in column 3
constexpr int charge_echo_width = 60;  // the ck_E line shows columns 1-60 of the last line read

const FormalCharge formal_charges[] = {
    {"O ", -2.0}, {"S ", -2.0}, {"Se", -2.0}, {"Te", -2.0}, {"F ", -1.0}, {"Cl", -1.0}, {"Br", -1.0},
    {"I ", -1.0}, {"Li", 1.0},  {"Na", 1.0},  {"K ", 1.0},  {"Rb", 1.0},  {"Cs", 1.0},  {"Ca", 2.0},
    {"Sr", 2.0},  {"Ba", 2.0},  {"Mg", 2.0},  {"Eu", 2.0},  {"Yb", 2.0},  {"La", 3.0},  {"Ce", 3.0},
    {"Pr", 3.0},  {"Nd", 3.0},  {"Sm", 3.0},  {"Gd", 3.0},  {"Tb", 3.0},  {"Dy", 3.0},  {"Ho", 3.0},
    {"Er", 3.0},  {"Tm", 3.0},  {"Lu", 3.0},
};

bool keyword(const StructureInput& in, std::string_view word) {
  return texts_equal(in.lines.line().substr(0, keyword_width), word);
}

// A console line, when the reading writes them.
void echo(const StructureInput& in, int loc, std::string_view descriptor, std::initializer_list<Item> items) {
  if (in.echo == Echo::on) write_record(Dest::console, loc, descriptor, items);
}

[[noreturn]] void lattice_error(const StructureInput& in, int loc, std::string_view text) {
  echo(in, loc, "(a)", {text});
  // A failed run must not look like a complete one to a calling script.
  orderly_stop(status_failed, loc, text);
}

void charge_step(Structure& s, int i) {
  s.q[i] = formal_charge(s.el[i]);
  s.qsum = s.qsum + s.q[i];
  if (s.q[i] == 0.0) ++s.nzero;
}

// Reads the next line as an ion line into `el` and `xyz`; false when it does
// not parse as one (`line` then tells an end marker from a line to skip).
bool read_ion_line(const StructureInput& in, char el[symbol_width], double xyz[3]) {
  in.lines.read_line(loc::read_ion, handle_none);
  const Target t[4] = {Target::of_text(el, symbol_width), Target::of_real(&xyz[0]), Target::of_real(&xyz[1]),
                       Target::of_real(&xyz[2])};
  int32_t status = 0;
  return parse_values(in.lines.line(), 1, line_width, t, loc::parse_ion, handle_status, &status) == Outcome::ok;
}

void read_cell(Structure& s, const StructureInput& in) {
  static const int read_loc[3] = {loc::read_vector_a, loc::read_vector_b, loc::read_vector_c};
  static const int parse_loc[3] = {loc::parse_vector_a, loc::parse_vector_b, loc::parse_vector_c};
  double v[3][3] = {};
  for (int i = 0; i < 3; ++i) {
    Outcome o = in.lines.read_line(read_loc[i], handle_end_error);
    if (o == Outcome::end) lattice_error(in, loc::no_lattice_cell, "Error: no lattice cell found");
    if (o == Outcome::error) lattice_error(in, loc::bad_lattice_cell, "Error: reading lattice cell");
    const Target t[3] = {Target::of_real(&v[i][0]), Target::of_real(&v[i][1]), Target::of_real(&v[i][2])};
    parse_values(in.lines.line(), vector_first, line_width, t, parse_loc[i], handle_none);
  }
  echo(in, loc::cell_title, "(a)", {"cell"});
  echo(in, loc::cell_vectors, "(3f10.3)",
               {v[0][0], v[0][1], v[0][2], v[1][0], v[1][1], v[1][2], v[2][0], v[2][1], v[2][2]});
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) s.cell[j][i] = v[i][j];
  }
  for (;;) {
    if (in.lines.read_line(loc::find_coor, handle_end) == Outcome::end) {
      lattice_error(in, loc::bad_lattice_cell, "Error: reading lattice cell");
    }
    if (keyword(in, "$coor")) return;
  }
}

}  // namespace

void clear_structure(Structure& s) {
  std::memset(s.cell, 0, sizeof s.cell);
  std::memset(s.el, ' ', sizeof s.el);
  std::memset(s.xyz, 0, sizeof s.xyz);
  std::memset(s.q, 0, sizeof s.q);
  s.nat = 0;
  s.qsum = 0.0;
  s.nzero = 0;
  s.cluster = false;
  s.hirshfeld = false;
}

double formal_charge(const char el[symbol_width]) {
  for (const FormalCharge& f : formal_charges) {
    if (f.el[0] == el[0] && f.el[1] == el[1]) return f.q;
  }
  return 0.0;
}

void read_structure(Structure& s, const StructureInput& in, std::string_view incoor_name) {
  bool cluster = false;
  for (;;) {
    if (in.lines.read_line(loc::find_keyword, handle_end) == Outcome::end) {
      lattice_error(in, loc::no_lattice_cell, "Error: no lattice cell found");
    }
    if (keyword(in, "$coor")) {
      cluster = true;
      break;
    }
    if (keyword(in, "$cell")) break;
  }
  s.cluster = cluster;
  if (cluster) {
    echo(in, loc::cluster_warning, "(2a)", {"Warning, no cell vectors: cluster data are given in ", incoor_name});
    std::memset(s.cell, 0, sizeof s.cell);
    for (int i = 0; i < 3; ++i) s.cell[i][i] = cluster_edge;
  } else {
    read_cell(s, in);
  }

  echo(in, loc::atoms_title, "(a)", {"atoms"});
  s.qsum = 0.0;
  s.nzero = 0;
  int i = 1;
  while (i <= max_ions) {
    if (!read_ion_line(in, s.el[i], s.xyz[i])) {
      if (in.lines.line()[0] == '$') return;
      continue;
    }
    charge_step(s, i);
    s.nat = i;
    ++i;
  }
  // The table is full: the section may still end here, but one more ion
  // would be silently lost, so it ends the run instead.
  char el[symbol_width];
  double xyz[3];
  for (;;) {
    if (in.lines.at_file_end()) return;
    if (read_ion_line(in, el, xyz)) {
      constexpr std::string_view too_many = "more than 500 ions/unit-cell is not allowed";
      if (in.echo == Echo::on) write_free_line(loc::too_many_ions, too_many);
      orderly_stop(status_failed, loc::too_many_ions, too_many);
    }
    if (in.lines.line()[0] == '$') return;
  }
}

void charge_stage(Structure& s, const StructureInput& in) {
  const std::string_view line = in.lines.line();  // follows every read
  bool failed = false;
  for (;;) {
    if (in.lines.read_line(loc::find_hirshfeld, handle_end) == Outcome::end) {
      failed = true;
      break;
    }
    const std::string_view title = charge_block::keyword;
    if (texts_equal(line.substr(charge_block::title_first - 1, title.size()), title)) break;
  }
  if (!failed) {
    int32_t status = 0;
    in.lines.read_line(loc::read_charge_head, handle_status, &status);
    const int32_t nat = s.nat;
    for (int i = 1; i <= nat; ++i) {
      status = 0;
      // A block cut short is a failed read, not a reason to reuse the last line.
      if (in.lines.read_line(loc::read_charge, handle_status, &status) != Outcome::ok) {
        failed = true;
        break;
      }
      const Target t[1] = {Target::of_real(&s.q[i])};
      if (parse_values(line, charge_block::charge_first, charge_block::charge_last, t, loc::parse_charge,
                       handle_error) ==
          Outcome::error) {
        failed = true;
        break;
      }
    }
  }
  s.hirshfeld = !failed;
  if (!failed) {
    echo(in, loc::charges_read, "(2a,f9.3)", {"Hirshfeld charges ", sym(s.el[1]), s.q[1]});
    return;
  }
  echo(in, loc::charges_missing, "(9a)", {"ck_E ", line.substr(0, charge_echo_width)});
  if (s.nzero >= 1) {
    double guess = s.qsum / s.nzero;
    echo(in, loc::charge_guess, "(a)",
         {"a wild guess for the charges is used", " please edit ligands.dat file if necessary"});
    for (int i = 1; i <= s.nat; ++i) {
      if (s.q[i] == 0.0) s.q[i] = -guess;
    }
  }
}

}  // namespace kestrin
