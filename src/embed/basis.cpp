#include "embed/basis.h"

namespace kestrin::embed {

namespace {

// Atomic numbers that bound the def2 family's pseudopotentials: from Rb (37)
// to Xe (54) 28 core electrons, Cs (55) to La (57) 46, Hf (72) to Rn (86) 60.
constexpr int z_rb = 37, z_xe = 54, z_cs = 55, z_la = 57, z_hf = 72, z_rn = 86;
constexpr int core_rb_xe = 28, core_cs_la = 46, core_hf_rn = 60;

struct Range {
  const char* set;
  int first, last;  // atomic numbers
};

// As NWChem 7.0.2's library holds them (SARC: La to Rn, Ac to Lr).
constexpr Range all_electron_sets[] = {
    {"x2c-svpall", 1, 86},  {"x2c-tzvpall", 1, 86}, {"ano-rcc", 1, 96},      {"sarc-dkh", 57, 86},
    {"sarc-dkh", 89, 103},  {"sarc-zora", 57, 86},  {"sarc-zora", 89, 103},
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string basis_of(std::string_view method) {
  const std::size_t cut = method.find_last_of(" /");
  const std::string_view w = cut == std::string_view::npos ? method : method.substr(cut + 1);
  std::string b;
  for (char c : w) b += lower(c);
  return b;
}

bool is_def2(std::string_view basis) { return basis.substr(0, 4) == "def2"; }

bool is_spherical(std::string_view basis) {
  return !basis.empty() && !(basis[0] >= '0' && basis[0] <= '9') && basis.substr(0, 4) != "sto-";
}

int def2_ecp_core(int z) {
  if (z >= z_rb && z <= z_xe) return core_rb_xe;
  if (z >= z_cs && z <= z_la) return core_cs_la;
  if (z >= z_hf && z <= z_rn) return core_hf_rn;
  return 0;
}

bool nwchem_def2_has(int z) { return (z >= 1 && z <= z_la) || (z >= z_hf && z <= z_rn); }

std::vector<std::string> nwchem_sets_with(int z) {
  std::vector<std::string> s;
  for (const Range& r : all_electron_sets)
    if (z >= r.first && z <= r.last) s.push_back(r.set);
  return s;
}

int nuclear_charge(int z, std::string_view basis) { return is_def2(basis) ? z - def2_ecp_core(z) : z; }

}  // namespace kestrin::embed
