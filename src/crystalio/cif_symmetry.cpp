/*
 * Finds the symmetry operators of a CIF block and says where they came from. cif_symmetry tries
 * the operator loop, the Hall symbol, the Hermann-Mauguin name and the table number in that order,
 * and the first one present decides: if it cannot be read or leaves the setting open, the result
 * is an InputError, not a try of the next. Whatever the source, the operators pass through
 * identity_first and to_symops, so callers get integer rotations with the identity in front.
 */
#include "crystalio/cif_symmetry.h"

#include <gemmi/symmetry.hpp>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace kestrin::crystalio {

namespace {

namespace cif = gemmi::cif;
using gemmi::Op;

// In each of these lists the first tag with a usable value wins, so the order of the entries is
// their precedence.
const char* const loop_tags[] = {"_space_group_symop_operation_xyz", "_symmetry_equiv_pos_as_xyz"};
const char* const hall_tags[] = {"_space_group_name_Hall", "_symmetry_space_group_name_Hall"};
const char* const hm_tags[] = {"_space_group_name_H-M_alt", "_symmetry_space_group_name_H-M"};
const char* const number_tags[] = {"_space_group_IT_number", "_symmetry_Int_Tables_number"};

// The two triclinic groups, P 1 and P -1, have one conventional setting.
constexpr long triclinic_p1 = 1;
constexpr long triclinic_p_1 = 2;

// The first non-null value of the first tag present.
template <std::size_t N>
std::string first_value(cif::Block& b, const char* const (&tags)[N]) {
  // A tag whose value is '?' or '.' counts as absent, and the search goes on to the next. An empty
  // result therefore means that none of the tags says anything.
  for (const char* t : tags) {
    const std::string* v = b.find_value(t);
    if (v && !cif::is_null(*v)) return cif::as_string(*v);
  }
  return {};
}

bool near(double a, double b) { return std::fabs(a - b) <= angle_room; }

// This and rhombohedral_axes cannot both hold, since one needs 90 next to 120 and the other three
// equal angles. Equal angles include 90, 90, 90.
bool hexagonal_axes(const double ang[3]) { return near(ang[0], 90) && near(ang[1], 90) && near(ang[2], 120); }
bool rhombohedral_axes(const double ang[3]) { return near(ang[0], ang[1]) && near(ang[1], ang[2]); }

std::string group_name(const gemmi::SpaceGroup* sg) {
  if (!sg) return "unidentified";
  return sg->xhm() + " (" + std::to_string(sg->number) + ")";
}

// gemmi stores rotations and translations as integer multiples of 1/DEN, with DEN 24. A rotation
// entry of -24 becomes -1 and a translation of 12 becomes 0.5.
std::vector<SymOp> to_symops(const std::vector<Op>& ops) {
  std::vector<SymOp> out;
  for (const Op& op : ops) {
    SymOp s;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        // An entry such as x/2 is stored as 12, and the integer division below would silently turn
        // it into 0.
        if (op.rot[i][j] % Op::DEN != 0) throw InputError("symmetry operator " + op.triplet() + " is not a lattice map");
        s.rot[i][j] = op.rot[i][j] / Op::DEN;
      }
      s.tran[i] = static_cast<double>(op.tran[i]) / Op::DEN;
    }
    out.push_back(s);
  }
  return out;
}

// Swaps the identity into the first place, so the operator that stood there moves to the
// identity's old place and the others stay put. expand_sites relies on this to put a site's own
// position ahead of its other images.
std::vector<Op> identity_first(std::vector<Op> ops) {
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (ops[i] == Op::identity()) {
      std::swap(ops[0], ops[i]);
      return ops;
    }
  }
  throw InputError("the symmetry operator loop lacks the identity x,y,z");
}

// Iterating over GroupOps combines each symmetry operation with each centring vector, so the list
// is the full group and not just its primitive part.
std::vector<Op> all_ops(const gemmi::GroupOps& g) {
  std::vector<Op> ops;
  for (Op op : g) ops.push_back(op);
  return ops;
}

// The operators returned are the file's own, in the file's order apart from the swap of the
// identity. The gemmi group built from them serves only to check completeness and to find the
// name.
CifSymmetry from_loop(cif::Column col) {
  std::vector<Op> ops;
  for (const std::string& v : col) {
    const std::string t = cif::as_string(v);
    try {
      // Wrapping brings translations into [0, 1), so that "x+1,y,z" is recognised as the identity
      // and equal operators compare equal.
      ops.push_back(gemmi::parse_triplet(t).wrap());
    } catch (const std::exception&) {
      throw InputError("symmetry operator '" + t + "' cannot be read");
    }
  }
  ops = identity_first(ops);
  gemmi::GroupOps g = gemmi::split_centering_vectors(ops);
  g.add_missing_elements();
  // A loop with an operator missing (or one too many) gives a wrong cell
  // without a word: the operators must already be a whole group.
  if (static_cast<std::size_t>(g.order()) != ops.size()) {
    throw InputError("the symmetry operator loop holds " + std::to_string(ops.size()) +
                     " operators but they generate a group of " + std::to_string(g.order()));
  }
  return {to_symops(ops), group_name(gemmi::find_spacegroup_by_ops(g)),
          "operator loop, " + std::to_string(ops.size()) + " operators"};
}

CifSymmetry from_group(const gemmi::SpaceGroup& sg, const std::string& how) {
  gemmi::GroupOps g = sg.operations();
  return {to_symops(identity_first(all_ops(g))), group_name(&sg), how};
}

// Returns a table entry only when name and angles together leave one setting. A ':' in the name
// counts as the setting being written out. The angles matter for R groups alone.
const gemmi::SpaceGroup& settled_by_name(const std::string& name, const double ang[3]) {
  const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(name);
  if (!sg) throw InputError("unknown space group '" + name + "'");
  const bool explicit_setting = name.find(':') != std::string::npos;
  if (sg->ext == 'H' || sg->ext == 'R') {
    // The table lists the hexagonal setting of each R group right before the
    // rhombohedral one.
    const gemmi::SpaceGroup* hex = sg->ext == 'H' ? sg : sg - 1;
    if (!explicit_setting) {
      // For a bare "R -3 c", angles 90, 90, 120 choose the hexagonal entry, and 60, 60, 60 the
      // rhombohedral one right after it.
      if (hexagonal_axes(ang)) return *hex;
      if (rhombohedral_axes(ang)) return *(hex + 1);
      throw InputError("space group '" + name + "': the cell angles fit neither hexagonal nor rhombohedral axes");
    }
    // Even a setting that is written out has to agree with the cell, since operators for one kind
    // of axes give wrong positions on the other.
    if (sg->ext == 'H' ? !hexagonal_axes(ang) : !rhombohedral_axes(ang)) {
      throw InputError("space group '" + name + "': the cell angles do not fit its axes");
    }
    return *sg;
  }
  // The origin choice shifts every operator's translations and cannot be told from the cell
  // angles, so it is asked for and not assumed.
  if (!explicit_setting && (sg->ext == '1' || sg->ext == '2')) {
    throw InputError("space group '" + name + "' has two origin choices: write '" + sg->hm + ":1' or '" + sg->hm +
                     ":2', or give the symmetry operator loop");
  }
  return *sg;
}

const gemmi::SpaceGroup& settled_by_number(const std::string& text) {
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  const gemmi::SpaceGroup* found = nullptr;
  int settings = 0;
  // Goes through the whole table to count the settings under the number, keeping the first. For
  // 227, with its two origin choices, the count exceeds 1 and the number alone is refused below.
  for (const gemmi::SpaceGroup& sg : gemmi::spacegroup_tables::main) {
    if (sg.number == n) {
      if (!found) found = &sg;
      ++settings;
    }
  }
  // Text after the digits, as in "62a", leaves `end` short of the terminator and is refused even
  // though 62 itself exists.
  if (*end != '\0' || !found) throw InputError("unknown space group number '" + text + "'");
  // The table also lists P 1 and P -1 in re-centred cells (A 1, C -1, F -1,
  // ...), but a file that used one would say so by name: the number alone
  // means the primitive group, which the table gives first.
  if (n == triclinic_p1 || n == triclinic_p_1) return *found;
  if (settings > 1) {
    throw InputError("space group number " + text + " alone does not tell its setting: give the symmetry operator "
                     "loop or a Hermann-Mauguin name with its setting");
  }
  return *found;
}

}  // namespace

CifSymmetry cif_symmetry(cif::Block& block, const double angles[3]) {
  for (const char* t : loop_tags) {
    cif::Column col = block.find_values(t);
    // A tag that is absent or has no rows is passed over, so the second loop tag or a name can
    // still supply the symmetry.
    if (col.item() && col.length() > 0) return from_loop(col);
  }
  if (std::string hall = first_value(block, hall_tags); !hall.empty()) {
    gemmi::GroupOps g;
    try {
      g = gemmi::symops_from_hall(hall.c_str());
    } catch (const std::exception&) {
      throw InputError("Hall symbol '" + hall + "' cannot be read");
    }
    const std::vector<Op> ops = identity_first(all_ops(g));
    // The operators come from the symbol itself, so a setting that has no table entry still works
    // and is merely reported as "unidentified".
    return {to_symops(ops), group_name(gemmi::find_spacegroup_by_ops(g)), "Hall symbol '" + hall + "'"};
  }
  if (std::string hm = first_value(block, hm_tags); !hm.empty()) {
    return from_group(settled_by_name(hm, angles), "Hermann-Mauguin name '" + hm + "'");
  }
  if (std::string num = first_value(block, number_tags); !num.empty()) {
    return from_group(settled_by_number(num), "space group number " + num);
  }
  throw InputError("no symmetry: give a symmetry operator loop (_space_group_symop_operation_xyz) or a space group name");
}

}  // namespace kestrin::crystalio
