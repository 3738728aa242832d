/*
 * Turns CIF text into a crystal whose cell and ions are in Bohr. read_cif parses the text, picks
 * one data block, builds the cell from its six parameters, takes the operators from cif_symmetry
 * and reads the atom site loop. The sites then go through settle_occupancy, which leaves full
 * sites only, and expand_sites, which appends the ions. The cell has to be set before those two
 * calls, because both measure distances in it. Input that cannot be used ends in an InputError,
 * while smaller oddities collect in the crystal's notes and warnings.
 */
#include "crystalio/cif.h"

#include <gemmi/cif.hpp>
#include <gemmi/numb.hpp>

#include <cctype>
#include <cmath>
#include <map>

#include "crystalio/cif_symmetry.h"
#include "crystalio/isotope.h"
#include "crystalio/text.h"
#include "structure/elements.h"

namespace kestrin::crystalio {

namespace {

namespace cif = gemmi::cif;

// A given name is matched without regard to case, and the first match wins even if that block has
// no sites. Without a name, exactly one block may hold atom sites: none or several is an error,
// and the latter lists the candidates. The result refers into `doc`, which must outlive it.
cif::Block& choose_block(cif::Document& doc, const std::string& wanted) {
  if (!wanted.empty()) {
    for (cif::Block& b : doc.blocks) {
      if (lower(b.name) == lower(wanted)) return b;
    }
    throw InputError("no data block '" + wanted + "'");
  }
  std::vector<cif::Block*> with_sites;
  for (cif::Block& b : doc.blocks) {
    if (b.has_tag("_atom_site_fract_x")) with_sites.push_back(&b);
  }
  if (with_sites.empty()) throw InputError("no data block with atom sites (_atom_site_fract_x)");
  if (with_sites.size() > 1) {
    std::string names;
    for (cif::Block* b : with_sites) names += " " + b->name;
    throw InputError("several data blocks with atom sites:" + names + "; choose one with --block");
  }
  return *with_sites[0];
}

// Serves lengths and angles alike, as both must be positive. as_number drops a standard
// uncertainty, so "5.431(2)" gives 5.431.
double cell_value(cif::Block& b, const char* tag) {
  const std::string* v = b.find_value(tag);
  if (!v || cif::is_null(*v)) throw InputError(std::string("no ") + tag);
  const double x = cif::as_number(*v);
  // Written as a negated comparison so that NaN, which as_number gives for text that is no number,
  // is refused along with zero and negative values.
  if (!(x > 0)) throw InputError(std::string(tag) + ": '" + *v + "' is not a positive number");
  return x;
}

// Cosine of an angle in degrees, exact where a cell angle usually lies.
double cos_deg(double a) {
  // std::cos of 90 degrees in radians gives about 6e-17 rather than 0, which would leave tiny
  // stray components in the vectors of an orthogonal cell.
  if (a == 90.0) return 0.0;
  if (a == 120.0) return -0.5;
  if (a == 60.0) return 0.5;
  return std::cos(a * M_PI / 180.0);
}

double sin_deg(double a) {
  if (a == 90.0) return 1.0;
  return std::sin(a * M_PI / 180.0);
}

// a along x, b in the xy plane, c completing a right-handed set; Bohr.
void set_cell(Crystal& c, const double len[3], const double ang[3]) {
  const double ca = cos_deg(ang[0]), cb = cos_deg(ang[1]), cg = cos_deg(ang[2]), sg = sin_deg(ang[2]);
  // The y component of c's unit vector, from the condition that b and c enclose alpha; cz2 is what
  // remains of its squared length for z. With angles 90, 90, 120 cy is 0 and cz2 is 1, so c lies
  // exactly along z.
  const double cy = (ca - cb * cg) / sg;
  const double cz2 = 1.0 - cb * cb - cy * cy;
  // Angles that cannot meet in a corner, such as 60, 60, 150, make cz2 negative. The negated tests
  // also catch NaN, and they come before the square root is taken.
  if (!(cz2 > 0) || !(sg > 0)) throw InputError("the cell angles span no volume");
  const double v[3][3] = {{len[0], 0, 0}, {len[1] * cg, len[1] * sg, 0}, {len[2] * cb, len[2] * cy, len[2] * std::sqrt(cz2)}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) c.cell[i][j] = v[i][j] / bohr_to_angstrom;
  }
}

// The charge written after the element in a type symbol: "Ti4+" 4, "O2-" -2,
// "Fe2.5+" 2.5, "Na+" 1. NaN when there is none.
double symbol_charge(const std::string& sym) {
  // Skips the leading letters, so only what follows the element is looked at. "O2-" leaves "2-",
  // where the trailing sign is taken off and 2 becomes -2; "Ti+4" takes the leading sign instead.
  std::size_t i = 0;
  while (i < sym.size() && std::isalpha(static_cast<unsigned char>(sym[i]))) ++i;
  std::string rest = sym.substr(i);
  if (rest.empty()) return NAN;
  char sign = 0;
  if (rest.back() == '+' || rest.back() == '-') {
    sign = rest.back();
    rest.pop_back();
  } else if (rest[0] == '+' || rest[0] == '-') {
    sign = rest[0];
    rest.erase(0, 1);
  }
  // A number without a sign is not a charge: a symbol like "C13" gives NaN, not 13.
  if (!sign) return NAN;
  double v = 1.0;
  if (!rest.empty() && !read_number(rest, v)) return NAN;
  return sign == '-' ? -v : v;
}

// Maps each type symbol, unquoted, to its stated oxidation number. Symbols with a null or
// unreadable number are left out, so read_sites falls back on the charge in the symbol itself. If
// a symbol is listed twice, the last readable number holds.
std::map<std::string, double> type_oxidation(cif::Block& b) {
  std::map<std::string, double> ox;
  cif::Table t = b.find("_atom_type_", {"symbol", "oxidation_number"});
  for (std::size_t i = 0; i < t.length(); ++i) {
    cif::Table::Row r = t[static_cast<int>(i)];
    const double q = cif::as_number(r[1]);
    if (!std::isnan(q)) ox[cif::as_string(r[0])] = q;
  }
  return ox;
}

// A comma-separated list of names, for one warning about several sites.
std::string name_list(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Sites flagged as dummies are placeholders, not atoms, and are skipped; a
// '.' coordinate is read as 0. Each adds one line naming its sites to
// `warnings`.
std::vector<Site> read_sites(cif::Block& b, std::vector<std::string>& warnings) {
  // Columns marked '?' may be absent without failing the lookup; the three coordinates may not.
  // The indices used below follow this list: 3 label, 4 type symbol, 5 occupancy, 6 calc flag.
  cif::Table t = b.find("_atom_site_",
                        {"fract_x", "fract_y", "fract_z", "?label", "?type_symbol", "?occupancy", "?calc_flag"});
  if (!t.ok()) throw InputError("the atom site loop lacks _atom_site_fract_x, _y or _z");
  if (!t.has_column(3) && !t.has_column(4)) throw InputError("the atom sites have neither labels nor type symbols");
  const std::map<std::string, double> ox = type_oxidation(b);
  std::vector<Site> sites;
  std::vector<std::string> dummies, dotted;
  for (std::size_t i = 0; i < t.length(); ++i) {
    cif::Table::Row r = t[static_cast<int>(i)];
    Site s;
    s.label = r.has2(3) ? cif::as_string(r[3]) : cif::as_string(r[4]);
    // Dummies leave before their coordinates, occupancy and element are read, so a placeholder
    // with none of these does not stop the import.
    if (r.has2(6) && lower(cif::as_string(r[6])) == "dum") {
      dummies.push_back(s.label);
      continue;
    }
    const std::string type = r.has2(4) ? cif::as_string(r[4]) : "";
    static const char* const axis[3] = {"_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z"};
    for (int k = 0; k < 3; ++k) {
      // Some database exports write a zero coordinate as '.'; '?' stays
      // unknown.
      if (r[k] == ".") {
        s.frac[k] = 0.0;
        // Coordinates of one site are read in a row, so comparing with the last entry is enough to
        // name a site once when two of its coordinates are '.'.
        if (dotted.empty() || dotted.back() != s.label) dotted.push_back(s.label);
        continue;
      }
      s.frac[k] = cif::as_number(r[k]);
      if (std::isnan(s.frac[k])) throw InputError("site " + s.label + ": " + axis[k] + " '" + r[k] + "' is not a number");
    }
    // A missing or null occupancy leaves the default of 1 from Site.
    if (r.has2(5)) {
      s.occ = cif::as_number(r[5]);
      if (std::isnan(s.occ)) throw InputError("site " + s.label + ": occupancy '" + r[5] + "' is not a number");
    }
    // The label supplies the element only when there is no type symbol. The charge below is looked
    // up by `type` alone, so digits and signs in a label are never read as a charge.
    const std::string symbol = type.empty() ? s.label : type;
    // Elements are tried first; only a symbol that starts with none is tried as an isotope, which
    // is stored as hydrogen with the isotope's name beside it.
    if (const int z = leading_element(symbol); z != 0) {
      s.el = std::string(element_symbol(z));
    } else if (const std::string_view iso = leading_isotope(symbol); !iso.empty()) {
      s.el = hydrogen;
      s.isotope = std::string(iso);
    } else {
      throw InputError("site " + s.label + ": no element symbol in '" + symbol + "'");
    }
    if (auto it = ox.find(type); it != ox.end()) {
      s.ox = it->second;
    } else {
      s.ox = symbol_charge(type);
    }
    sites.push_back(s);
  }
  if (!dummies.empty()) warnings.push_back("dummy sites skipped (_atom_site_calc_flag dum): " + name_list(dummies));
  if (!dotted.empty()) warnings.push_back("coordinate '.' read as 0 in sites " + name_list(dotted));
  if (sites.empty()) throw InputError("no atom sites");
  return sites;
}

}  // namespace

Crystal read_cif(std::string_view text, const CifOptions& opt) {
  cif::Document doc;
  try {
    // The source name "CIF" given here is the prefix that the handler below looks for in the
    // parser's message.
    doc = cif::read_memory(text.data(), text.size(), "CIF");
  } catch (const std::exception& e) {
    // The parser writes "CIF:LINE:COLUMN: message".
    std::string m = e.what();
    if (m.rfind("CIF:", 0) == 0) {
      const std::size_t line_end = m.find(':', 4);
      const std::size_t col_end = line_end == std::string::npos ? line_end : m.find(':', line_end + 1);
      if (col_end != std::string::npos) m = "line " + m.substr(4, line_end - 4) + ":" + m.substr(col_end + 1);
    }
    throw InputError("not a readable CIF: " + m);
  }
  cif::Block& b = choose_block(doc, opt.block);
  Crystal c;
  c.format = "CIF";
  c.notes.push_back("data block " + b.name);
  const double len[3] = {cell_value(b, "_cell_length_a"), cell_value(b, "_cell_length_b"),
                         cell_value(b, "_cell_length_c")};
  const double ang[3] = {cell_value(b, "_cell_angle_alpha"), cell_value(b, "_cell_angle_beta"),
                         cell_value(b, "_cell_angle_gamma")};
  set_cell(c, len, ang);
  const CifSymmetry sym = cif_symmetry(b, ang);
  c.spacegroup = sym.group;
  c.symmetry = sym.how;
  // Occupancies are settled before expansion because expand_sites refuses two sites on one
  // position, which is just what a mixed site looks like until one species has been chosen.
  const std::vector<Site> sites =
      settle_occupancy(read_sites(b, c.warnings), c.cell, opt.merge_tol, opt.occupancy, c.notes);
  expand_sites(c, sites, sym.ops, opt.merge_tol);
  return c;
}

}  // namespace kestrin::crystalio
