#include "codes/formats.h"

#include <cmath>
#include <map>

#include "cli/error.h"
#include "structure/elements.h"

namespace kestrin {

namespace {

// Ten decimals of Bohr, as the $coordinates block holds them; ten decimals
// of Angstrom keep as many significant digits as that source has.
constexpr int bohr_decimals = 10, ang_decimals = 10;
// The distance column of the feff block: six decimals of Angstrom.
constexpr int dist_decimals = 6;
// Column widths: wide enough for the numbers of any ordinary shell, so that
// columns line up for a reader; longer numbers simply widen their line.
constexpr int coord_width = 19, charge_width = 10, dist_width = 12;
// Columns of FEFF's potential numbers and atomic numbers.
constexpr int ipot_width = 6, z_width = 6;
// The fifth column of xtb's embedding file is the chemical hardness; a large
// one makes a plain point charge. 99 does so under GFN2, which takes the
// arithmetic mean of a pair's hardnesses; GFN1 takes their harmonic mean,
// which the smaller one dominates.
constexpr std::string_view xtb_hardness = " 99";

std::string ligand_name(std::size_t k) { return "ligand " + std::to_string(k); }

void put_pos(std::string& out, const Site& e, bool bohr) {
  for (int i = 0; i < 3; ++i) {
    out += ' ';
    put_decimal(out, position(e, i, bohr, bohr ? bohr_decimals : ang_decimals), coord_width);
  }
}

std::string charges_known(const ExportSet& s, const std::vector<std::size_t>& which) {
  for (std::size_t k : which)
    if (std::isnan(s.q[k])) return ligand_name(k) + ": its charge is too wide for its field";
  return {};
}

std::string distances_known(const ExportSet& s) {
  for (std::size_t k = 1; k < s.cluster->sites.size(); ++k)
    if (std::isnan(s.cluster->sites[k].dist)) return ligand_name(k) + ": its distance is too wide for every block";
  return {};
}

void spill_if_full(std::string& out, const Spill& spill) {
  if (spill && out.size() >= spill_size) spill(out);
}

// `q x y z` (charge first) or `x y z q`, in Bohr or Angstrom.
void charge_lines(const ExportSet& s, bool q_first, bool bohr, std::string_view tail, std::string& out,
                  const Spill& spill) {
  for (std::size_t k : s.charges) {
    const Site& e = s.cluster->sites[k];
    if (q_first) s.style.put(out, s.q[k], charge_width);
    put_pos(out, e, bohr);
    if (!q_first) {
      out += ' ';
      s.style.put(out, s.q[k], charge_width);
    }
    out += tail;
    out += '\n';
    spill_if_full(out, spill);
  }
}

// psi4 input lines that build its external potential, positions in Bohr:
// psi4 1.3 takes them in the molecule's units (its Angstrom call converts
// twice), later versions in Bohr, so with the molecule in Bohr every version
// reads them where they are.
void write_psi4(const ExportSet& s, std::string& out, const Spill& spill) {
  out += "# ";
  out += std::to_string(s.charges.size());
  out += " point charges in Bohr: the molecule needs `units bohr`\n";
  out += psi4_charges;
  out += " = QMMM()\n";
  for (std::size_t k : s.charges) {
    const Site& e = s.cluster->sites[k];
    out += psi4_charges;
    out += ".extern.addCharge(";
    s.style.put(out, s.q[k]);
    for (int i = 0; i < 3; ++i) {
      out += ", ";
      put_decimal(out, position(e, i, true, bohr_decimals));
    }
    out += ")\n";
    spill_if_full(out, spill);
  }
  out += "psi4.set_global_option_python('EXTERN', ";
  out += psi4_charges;
  out += ".extern)\n";
}

void origin(std::string& out) {
  for (int i = 0; i < 3; ++i) {
    out += ' ';
    put_fixed(out, 0.0, ang_decimals, coord_width);
  }
}

void write_xyz(const ExportSet& s, std::string& out, const Spill& spill) {
  const Cluster& f = *s.cluster;
  out += std::to_string(f.sites.size());
  out += "\nProperties=species:S:1:pos:R:3:charge:R:1:distance:R:1:rank:I:1 centre=";
  out += f.centre();
  out += " units=Angstrom\n";
  put_symbol(out, f.centre());
  origin(out);
  out += ' ';
  s.style.put(out, s.q[0], charge_width);
  out += ' ';
  put_fixed(out, 0.0, dist_decimals, dist_width);
  out += " 0\n";
  for (std::size_t k = 1; k < f.sites.size(); ++k) {
    const Site& e = f.sites[k];
    put_symbol(out, e.el);
    put_pos(out, e, false);
    out += ' ';
    s.style.put(out, s.q[k], charge_width);
    out += ' ';
    put_decimal(out, rescale(e.dist_printed, 1, 1, dist_decimals), dist_width);
    out += ' ';
    out += std::to_string(k);
    out += '\n';
    spill_if_full(out, spill);
  }
}

// The cards before POTENTIALS: FEFF runs every module with its defaults
// (paths up to its default RPATH); no line holds the word that opens the
// atom list, which some readers search for.
void feff_cards(const ExportSet& s, std::string& out) {
  out += "TITLE kestrin-export: the shell around ";
  out += s.cluster->centre();
  out += "\nEDGE ";
  out += s.edge;
  out += "\nS02 1.0\nCONTROL 1 1 1 1 1 1\nPRINT 0 0 0 0 0 0\n\n";
}

std::string write_feff(const ExportSet& s, std::string& out, const Spill& spill) {
  const Cluster& f = *s.cluster;
  // Potential 0 is the absorber; then one per symbol among the ligands in
  // order of first appearance.
  std::map<std::string, int> ipot;
  std::vector<const std::string*> order;
  const int zc = atomic_number(f.centre());
  if (zc == 0) return "the centre's symbol " + f.centre() + " is not an element";
  for (std::size_t k : s.charges) {
    const Site& e = f.sites[k];
    if (ipot.count(e.el)) continue;
    if (atomic_number(e.el) == 0) return "symbol " + e.el + " is not an element";
    const int n = static_cast<int>(order.size()) + 1;
    order.push_back(&ipot.emplace(e.el, n).first->first);
  }
  if (order.size() > feff_max_potential) {
    std::string names;
    for (const std::string* el : order) names += ' ' + *el;
    return "FEFF takes unique potentials 0 to " + std::to_string(feff_max_potential) + ", but these " +
           std::to_string(order.size()) + " elements besides the absorber need 1 to " + std::to_string(order.size()) +
           ":" + names + "; lower --max-atoms";
  }
  feff_cards(s, out);
  out += "POTENTIALS\n*  ipot     Z  tag\n";
  auto pot_line = [&](int n, const std::string& el) {
    put_int(out, n, ipot_width + 1);
    put_int(out, atomic_number(el), z_width);
    out += "  ";
    out += el;
    out += '\n';
  };
  pot_line(0, f.centre());
  for (std::size_t i = 0; i < order.size(); ++i) pot_line(static_cast<int>(i) + 1, *order[i]);
  // Exactly two comment lines, then the absorber.
  out += "\nATOMS\n*  x y z (Angstrom)  ipot  tag  distance\n*  the absorber first\n";
  origin(out);
  put_int(out, 0, ipot_width);
  out += "  ";
  put_symbol(out, f.centre());
  out += ' ';
  put_fixed(out, 0.0, dist_decimals, dist_width);
  out += '\n';
  for (std::size_t k : s.charges) {
    const Site& e = f.sites[k];
    put_pos(out, e, false);
    put_int(out, ipot[e.el], ipot_width);
    out += "  ";
    put_symbol(out, e.el);
    out += ' ';
    put_decimal(out, rescale(e.dist_printed, 1, 1, dist_decimals), dist_width);
    out += '\n';
    spill_if_full(out, spill);
  }
  out += "END\n";
  return {};
}

// What stops the export, or empty when the file was written.
std::string write_or_reason(Format f, const ExportSet& s, std::string& out, const Spill& spill) {
  if (f == Format::feff) {
    if (std::string e = distances_known(s); !e.empty()) return e;
    return write_feff(s, out, spill);
  }
  if (f == Format::xyz) {
    std::vector<std::size_t> all;
    for (std::size_t k = 1; k < s.cluster->sites.size(); ++k) all.push_back(k);
    if (std::string e = charges_known(s, all); !e.empty()) return e;
    if (std::string e = distances_known(s); !e.empty()) return e;
    write_xyz(s, out, spill);
    return {};
  }
  if (std::string e = charges_known(s, s.charges); !e.empty()) return e;
  const std::string count = std::to_string(s.charges.size()) + "\n";
  switch (f) {
    case Format::orca:
      out += count;
      charge_lines(s, true, false, "", out, spill);
      break;
    case Format::nwchem:
      out += "bq units angstrom\n";
      charge_lines(s, false, false, "", out, spill);
      out += "end\n";
      break;
    case Format::turbomole:
      out += "$point_charges\n";
      charge_lines(s, false, true, "", out, spill);
      out += "$end\n";
      break;
    case Format::gaussian:
      // A blank line ends the section that the Charge keyword reads.
      charge_lines(s, false, false, "", out, spill);
      out += '\n';
      break;
    case Format::psi4:
      write_psi4(s, out, spill);
      break;
    case Format::xtb:
      out += count;
      // Angstrom, read as such under `interface=orca` in xtb's $embedding
      // group on every version (6.2.3 to 6.5.1 even take it as the default).
      charge_lines(s, true, false, xtb_hardness, out, spill);
      break;
    default:
      break;
  }
  return {};
}

}  // namespace

void write_format(Format f, const ExportSet& s, std::string& out, const Spill& spill) {
  if (std::string e = write_or_reason(f, s, out, spill); !e.empty()) throw cli::Error({}, e);
}

void put_symbol(std::string& out, const std::string& el) {
  out += el;
  if (el.size() < 2) out.append(2 - el.size(), ' ');
}

bool format_by_name(std::string_view name, Format& f) {
  for (std::size_t i = 0; i < std::size(format_names); ++i)
    if (format_names[i] == name) {
      f = static_cast<Format>(i);
      return true;
    }
  return false;
}

bool is_point_charge_format(Format f) { return f != Format::xyz && f != Format::feff; }

std::string format_notes(Format f, const ExportSet& s) {
  if (f != Format::nwchem || s.charges.size() <= nwchem_max_bq) return {};
  const std::string n = std::to_string(s.charges.size());
  return "warning: " + n + " point charges: NWChem stops past " + std::to_string(nwchem_max_bq) +
         " bq centres unless the input raises the limit, with `set bq:max_nbq " + n + "` before the bq block\n";
}

void write_qm_xyz(const ExportSet& s, const std::vector<std::size_t>& atoms, double total_q, std::string& out) {
  out += std::to_string(atoms.size() + 1);
  out += "\nquantum region around ";
  out += s.cluster->centre();
  out += ", total charge ";
  if (std::isnan(total_q)) {
    out += "unknown (the centre's charge is not in ligands.dat; give --structure)\n";
  } else {
    s.style.put(out, total_q);
    out += " e\n";
  }
  put_symbol(out, s.cluster->centre());
  origin(out);
  out += '\n';
  for (std::size_t k : atoms) {
    put_symbol(out, s.cluster->sites[k].el);
    put_pos(out, s.cluster->sites[k], false);
    out += '\n';
  }
}

}  // namespace kestrin
