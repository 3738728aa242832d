// ligands.dat: the header, the point-charge list, the coordinates block and
// the feff block, every record echoed on the console.
#pragma once

namespace kestrin {

struct Structure;
struct Ligands;
class LineReader;

// Opens (or replaces) ligands.dat and writes the header to it and the console;
// `structure_file` is the reader of the structure file, which ligands.dat must not be.
void report_open_step(const Structure& s, const LineReader& structure_file);
// Writes the three blocks in distance order and closes the report.
void report_body_step(const Structure& s, const Ligands& lig);

}  // namespace kestrin
