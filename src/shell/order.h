// Ordering of the ligand table.
#pragma once

#include "shell/shell.h"

namespace kestrin::shell {

// Puts the entries in ascending (i1, i2, i3, ion) order, the order of the
// plain enumeration, for the searches that find them in another.
void reorder(Ligands& lig);

}  // namespace kestrin::shell
