#include "embed/spin.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "crystalio/oxidation.h"
#include "structure/elements.h"

namespace kestrin::embed {

namespace {

constexpr int d_shell = 10;  // five d orbitals
constexpr int f_shell = 14;  // seven f orbitals

// A d-block metal holds as many d and s electrons as its group number, and
// its cations lose the s ones first: d = group - charge (Cr3+ d3, Fe3+ d5,
// Ni2+ d8). The group is Z less the noble-gas core before its row (Ar 18,
// Kr 36, Xe 54), and less the 14 4f electrons for Hf to Hg.
struct Row {
  int first, last;  // atomic numbers
  int group_offset;  // group = Z - offset
};
constexpr Row d_rows[] = {{21, 30, 18}, {39, 48, 36}, {57, 57, 54}, {72, 80, 68}};

// A lanthanide cation keeps its Z - 54 - charge electrons beyond xenon's core
// all in the 4f shell: f = (Z - 57) + 3 - charge. Ce3+ f1, Gd3+ f7, Lu3+ f14,
// Eu2+ f7.
constexpr int lanthanum = 57, cerium = 58, lutetium = 71;
constexpr int lanthanide_outer = 3;

}  // namespace

Shell valence_shell(const std::string& el, long charge) {
  if (charge < 1) return {};
  const int z = atomic_number(el);
  Shell s;
  for (const Row& r : d_rows)
    if (z >= r.first && z <= r.last) s = {'d', z - r.group_offset - static_cast<int>(charge)};
  if (z >= cerium && z <= lutetium) s = {'f', z - lanthanum + lanthanide_outer - static_cast<int>(charge)};
  if (s.kind == 0 || s.electrons < 0 || s.electrons > (s.kind == 'd' ? d_shell : f_shell)) return {};
  return s;
}

int high_spin_unpaired(Shell s) {
  if (s.kind == 0) return 0;
  const int orbitals = (s.kind == 'd' ? d_shell : f_shell) / 2;
  return s.electrons <= orbitals ? s.electrons : 2 * orbitals - s.electrons;
}

std::string high_spin_note(const std::vector<std::string>& el, const std::vector<double>& q, int mult,
                           long electrons) {
  // Each kind of open-shell ion once, in order of first appearance, with its count.
  std::vector<std::pair<std::string, long>> kinds;
  int unpaired = 0;
  for (std::size_t i = 0; i < el.size(); ++i) {
    const long charge = std::lround(q[i]);
    const Shell s = valence_shell(el[i], charge);
    const int n = high_spin_unpaired(s);
    if (n == 0) continue;
    unpaired += n;
    const std::string kind = el[i] + crystalio::signed_state(static_cast<int>(charge)) + " " + s.kind +
                             std::to_string(s.electrons);
    auto it = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == kind; });
    if (it == kinds.end()) kinds.push_back({kind, 1});
    else ++it->second;
  }
  const int high = unpaired + 1;
  // Charges rounded ion by ion need not add up to the region's rounded
  // charge: a multiplicity the electron count refuses is not offered.
  if (high == mult || (high - 1) % 2 != electrons % 2) return "";
  std::string list;
  for (const auto& [k, count] : kinds)
    list += (list.empty() ? "" : ", ") + k + (count > 1 ? " x" + std::to_string(count) : "");
  return "the quantum region holds open-shell ions (" + list + "); high spin with all their unpaired electrons " +
         "parallel is --mult " + std::to_string(high) + " (the default is " + std::to_string(mult) + ")";
}

}  // namespace kestrin::embed
