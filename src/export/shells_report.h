// kestrin-export's --shells: the shells listed to choose a quantum radius from.
#pragma once

#include <string>
#include <vector>

#include "cluster/cluster.h"
#include "textio/number_text.h"

namespace kestrin::exporter {

// One line per shell: its number, the distance of its nearest ligand in
// Angstrom, its elements with their counts (in order of first appearance),
// its count, and the ligands and their charge summed from the centre out
// (the centre's own charge not included).
std::string shells_report(const Cluster& f, const std::vector<double>& q, const ChargeStyle& style);

}  // namespace kestrin::exporter
