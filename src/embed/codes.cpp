#include "embed/codes.h"

#include <algorithm>

#include "cli/error.h"
#include "codes/formats.h"
#include "embed/basis.h"
#include "structure/elements.h"

namespace kestrin::embed {

namespace {

// Ten decimals of Angstrom or Bohr for the positions, as the point-charge
// writers give them.
constexpr int pos_decimals = 10;
constexpr int coord_width = 19;
// NWChem's default 30 iterations leave open-shell clusters such as a MnO6
// quintet unconverged, and a lone Sr2+ in an anion shell takes some 180
// under PBE0. Its default aids (DIIS, level shifting at a small gap) stay:
// damping, or DIIS off, ended such a cation in the wrong orbital filling.
constexpr const char* nwchem_scf = " iterations 200\n";

const char* const method_defaults[] = {"PBE0 def2-SVP", "PBE1PBE/Def2SVP", "pbe0 def2-svp", "", "gfn2", "pbe0/def2-svp"};

ExportSet export_set(const Array& a, const std::vector<double>& q, const std::vector<std::size_t>& charges) {
  ExportSet s;
  s.cluster = &a.cluster;
  s.q = q;
  s.style.exact = true;
  s.charges = charges;
  return s;
}

const std::string& symbol(const Array& a, std::size_t k) { return a.cluster.sites[k].el; }

// The symbol and position of centre k (0: the centre) in Angstrom or Bohr.
void atom_line(std::string& out, const Array& a, std::size_t k, bool bohr, const std::string& suffix = "") {
  put_symbol(out, symbol(a, k) + suffix);
  for (int c = 0; c < 3; ++c) {
    out += ' ';
    put_decimal(out, position(a.cluster.sites[k], c, bohr, pos_decimals), coord_width);
  }
}

std::string written(const Array& a, const std::vector<double>& q, const std::vector<std::size_t>& charges, Format f) {
  std::string out;
  const ExportSet s = export_set(a, q, charges);
  write_format(f, s, out);
  return out;
}

std::vector<OutFile> orca(const Array& a, const Zones& z, const std::vector<double>& q, const Skeleton& s,
                          const std::vector<std::size_t>& charges) {
  std::string inp = "! " + (s.method.empty() ? default_method(s.code) : s.method) + "\n";
  inp += "%pointcharges \"orca.pc\"\n";
  inp += "* xyz " + std::to_string(s.charge) + " " + std::to_string(s.mult) + "\n";
  for (std::size_t k : z.qm) {
    atom_line(inp, a, k, false);
    inp += '\n';
  }
  // Boundary ions: the symbol marked with '>', the point charge, the
  // position, and the pseudopotential that caps it.
  for (std::size_t k : z.boundary) {
    const Site& e = a.cluster.sites[k];
    put_symbol(inp, e.el + ">");
    inp += ' ';
    put_shortest(inp, q[k]);
    for (int c = 0; c < 3; ++c) {
      inp += ' ';
      put_decimal(inp, position(e, c, false, pos_decimals), coord_width);
    }
    inp += " NewECP \"" + s.ecp.at(e.el) + "\" end\n";
  }
  inp += "*\n";
  return {{"orca.inp", inp}, {"orca.pc", written(a, q, charges, Format::orca)}};
}

// The quantum region's elements, each once, in order of appearance.
std::vector<std::string> qm_elements(const Array& a, const Zones& z) {
  std::vector<std::string> els;
  for (std::size_t k : z.qm) {
    const std::string& el = symbol(a, k);
    if (std::find(els.begin(), els.end(), el) == els.end()) els.push_back(el);
  }
  return els;
}

std::string nwchem(const Array& a, const Zones& z, const std::vector<double>& q, const Skeleton& s,
                   const std::vector<std::size_t>& charges) {
  const std::string method = s.method.empty() ? default_method(s.code) : s.method;
  const std::size_t space = method.find(' ');
  const std::string xc = method.substr(0, space);
  const std::string basis = space == std::string::npos ? "def2-svp" : method.substr(space + 1);
  std::string t = "start cluster\ncharge " + std::to_string(s.charge) + "\n";
  // No re-centring or re-orienting: the charges stay where they were put.
  t += "geometry units angstrom noautoz nocenter noautosym\n";
  for (std::size_t k : z.qm) {
    t += ' ';
    atom_line(t, a, k, false);
    t += '\n';
  }
  // NWChem takes every set as Cartesian unless told: def2-SVP would gain
  // the extra functions of Cartesian d and f shells.
  t += std::string("end\nbasis") + (is_spherical(basis_of(basis)) ? " spherical" : "") + "\n * library " + basis +
       "\nend\n";
  // A def2 set means its pseudopotentials from Rb on; NWChem adds none itself.
  if (is_def2(basis_of(basis))) {
    std::string ecp;
    for (const std::string& el : qm_elements(a, z))
      if (def2_ecp_core(atomic_number(el)) > 0) ecp += " " + el + " library def2-ecp\n";
    if (!ecp.empty()) t += "ecp\n" + ecp + "end\n";
  }
  t += "dft\n xc " + xc + "\n mult " + std::to_string(s.mult) + "\n" + nwchem_scf + "end\n";
  if (charges.size() > nwchem_max_bq) t += "set bq:max_nbq " + std::to_string(charges.size()) + "\n";
  t += written(a, q, charges, Format::nwchem);
  t += "task dft energy\n";
  return t;
}

// psi4: the quantum region and the array both in Bohr (see the psi4 point
// charges' writer), psi4's own orientation and centring off.
std::string psi4(const Array& a, const Zones& z, const std::vector<double>& q, const Skeleton& s,
                 const std::vector<std::size_t>& charges) {
  std::string t = "# kestrin-embed cluster\nmolecule {\n" + std::to_string(s.charge) + " " + std::to_string(s.mult) + "\n";
  for (std::size_t k : z.qm) {
    atom_line(t, a, k, true);
    t += '\n';
  }
  t += "units bohr\nno_com\nno_reorient\nsymmetry c1\n}\n\n";
  t += written(a, q, charges, Format::psi4);
  t += "\nenergy('" + (s.method.empty() ? default_method(s.code) : s.method) + "')\n";
  return t;
}

}  // namespace

void require_ecp(const Array& a, const Zones& z, const Skeleton& s) {
  if (s.code != Code::orca) return;
  std::vector<std::string> missing;
  for (std::size_t k : z.boundary) {
    const std::string& el = symbol(a, k);
    if (!s.ecp.count(el) && std::find(missing.begin(), missing.end(), el) == missing.end()) missing.push_back(el);
  }
  if (!missing.empty()) {
    std::string list;
    for (const std::string& el : missing) list += (list.empty() ? "" : ", ") + el;
    throw cli::usage_error("the boundary ions need a pseudopotential for ORCA: give --ecp EL=NAME for " + list);
  }
}

void require_basis(const Array& a, const Zones& z, const Skeleton& s) {
  if (s.code != Code::nwchem) return;
  const std::string basis = basis_of(s.method.empty() ? default_method(s.code) : s.method);
  if (!is_def2(basis)) return;
  std::string lacking;
  for (const std::string& el : qm_elements(a, z)) {
    const int zn = atomic_number(el);
    if (nwchem_def2_has(zn)) continue;
    std::string sets;
    for (const std::string& set : nwchem_sets_with(zn)) sets += (sets.empty() ? "" : ", ") + set;
    lacking += std::string(lacking.empty() ? "" : "; ") + el + " (sets that have it: " + (sets.empty() ? "none known" : sets) + ")";
  }
  if (!lacking.empty())
    throw cli::usage_error("--method: NWChem's basis library has no " + basis + " for " + lacking);
}

std::string default_method(Code c) { return method_defaults[static_cast<int>(c)]; }

long electrons(const Array& a, const Zones& z, long charge) {
  long n = -charge;
  for (std::size_t k : z.qm) n += atomic_number(symbol(a, k));
  return n;
}

std::string qm_xyz(const Array& a, const Zones& z, const std::vector<double>& q, double total) {
  std::vector<std::size_t> atoms;
  for (std::size_t k : z.qm)
    if (k > 0) atoms.push_back(k);
  std::string out;
  write_qm_xyz(export_set(a, q, {}), atoms, total, out);
  return out;
}

std::vector<OutFile> code_files(const Array& a, const Zones& z, const std::vector<double>& q, const Skeleton& s) {
  // Every centre outside the quantum region is a point charge; for ORCA the
  // boundary ions are embedding potentials instead.
  std::vector<std::size_t> charges;
  for (std::size_t k = 1; k < a.pos.size(); ++k)
    if (z.of[k] != Zone::qm && !(s.code == Code::orca && z.of[k] == Zone::boundary)) charges.push_back(k);
  const std::string method = s.method.empty() ? default_method(s.code) : s.method;
  const std::string charge = std::to_string(s.charge), mult = std::to_string(s.mult);
  switch (s.code) {
    case Code::orca:
      return orca(a, z, q, s, charges);
    case Code::gaussian: {
      // NoSymm: the molecule stays where the charges were put.
      std::string t = "#P " + method + " Charge NoSymm\n\nkestrin-embed cluster\n\n" + charge + " " + mult + "\n";
      for (std::size_t k : z.qm) {
        atom_line(t, a, k, false);
        t += '\n';
      }
      t += '\n';
      t += written(a, q, charges, Format::gaussian);
      t += '\n';
      return {{"gaussian.gjf", t}};
    }
    case Code::nwchem:
      return {{"nwchem.nw", nwchem(a, z, q, s, charges)}};
    case Code::turbomole: {
      std::string coord = "$coord\n";
      for (std::size_t k : z.qm) {
        std::string line;
        atom_line(line, a, k, true);
        // $coord lines are x y z then the lower-case symbol.
        const std::string& el = symbol(a, k);
        std::string lower;
        for (char ch : el) lower += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        coord += line.substr(2) + "  " + lower + "\n";
      }
      coord += "$end\n";
      std::string add = "$point_charges file=point_charges\n";
      add += "# for define: charge " + charge + ", multiplicity " + mult + "\n";
      return {{"coord", coord}, {"point_charges", written(a, q, charges, Format::turbomole)}, {"control.add", add}};
    }
    case Code::psi4:
      return {{"psi4.dat", psi4(a, z, q, s, charges)}};
    case Code::xtb: {
      // interface=orca: the point charges in Angstrom, on every xtb version.
      std::string x = "$chrg " + charge + "\n$spin " + std::to_string(s.mult - 1) +
                      "\n$embedding\n   input=xtb.pc\n   interface=orca\n$end\n";
      // The method is gfn1 or gfn2 (options.cpp): xtb's --gfn 1 or 2.
      x += "# run: xtb qm.xyz --gfn " + method.substr(3) + " --input xcontrol\n";
      return {{"xcontrol", x}, {"xtb.pc", written(a, q, charges, Format::xtb)}};
    }
  }
  return {};
}

}  // namespace kestrin::embed
