// The point-charge and atom files that kestrin-export writes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cluster/cluster.h"
#include "textio/number_text.h"

namespace kestrin {

enum class Format { orca, nwchem, turbomole, gaussian, xtb, psi4, xyz, feff };

// The names users give after --to, in the order the help lists them.
inline constexpr std::string_view format_names[] = {"orca",  "nwchem", "turbomole", "gaussian",
                                                     "xtb",   "psi4",   "xyz",       "feff"};
// False when the name is none of format_names.
bool format_by_name(std::string_view name, Format& f);
// xyz and feff describe atoms around the absorber, not an embedding.
bool is_point_charge_format(Format f);

// What is written: the cluster, the charge of each of its sites (q[0] the
// centre's, NaN when unknown), and which sites are point charges (every
// ligand, or those outside the quantum region) or, for feff, FEFF's atoms
// besides the absorber.
struct ExportSet {
  const Cluster* cluster = nullptr;
  std::vector<double> q;
  ChargeStyle style;
  std::vector<std::size_t> charges;
  std::string edge = "K";  // FEFF's absorption edge
};

// FEFF's default array sizes: at most this many atoms in ATOMS (the
// absorber included), and unique potentials numbered 0 to this.
inline constexpr std::size_t feff_max_atoms = 1000;
inline constexpr std::size_t feff_max_potential = 11;
// NWChem stops past this many bq centres unless `set bq:max_nbq` raises it.
inline constexpr std::size_t nwchem_max_bq = 25000;

// Takes the text so far and empties it, so that a large export never sits
// whole in memory; the text is handed over in pieces of about spill_size.
using Spill = std::function<void(std::string&)>;
inline constexpr std::size_t spill_size = 64 * 1024;

// Appends the file in format `f` to `out`, handing it to `spill` (when
// given) whenever it has grown past spill_size. Throws cli::Error (naming no
// file) for what stops the export (a symbol FEFF cannot take, a value no
// block held), always found before the first byte is written.
void write_format(Format f, const ExportSet& s, std::string& out, const Spill& spill = {});

// psi4's name for the external potential that the psi4 format builds.
inline constexpr std::string_view psi4_charges = "kestrin_charges";

// Lines for standard error on what the file needs in its program (an NWChem
// input past its bq limit), each ended by LF; empty when there is nothing.
std::string format_notes(Format f, const ExportSet& s);

// An element symbol left-aligned in two columns, as in ligands.dat.
void put_symbol(std::string& out, const std::string& el);

// The quantum region as a plain XYZ file: count, a comment with the total
// charge, then `symbol x y z` in Angstrom for the centre and each site of
// `atoms` (ligands).
void write_qm_xyz(const ExportSet& s, const std::vector<std::size_t>& atoms, double total_q, std::string& out);

}  // namespace kestrin
