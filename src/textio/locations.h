// The location number of every statement that opens, reads, writes or closes
// a file. A fatal report quotes it ("At line 79 of file kestrin ..."), so the
// numbers are part of the output and never change. One constant per statement,
// named for what it does; a record written to the report and echoed on the
// console has a number for each of the two writes.
#pragma once

namespace kestrin::loc {

// The driver.
inline constexpr int echo_incoor = 35;     // "ligands for incoor file: " line
inline constexpr int open_structure = 36;  // open of the structure file
inline constexpr int echo_cutoff = 37;     // "ligands cutoff in bohr: " line
inline constexpr int parse_cutoff = 38;    // parse of the cutoff argument
inline constexpr int default_cutoff = 41;  // "ligands cutoff set to:" line

// The structure file: the cell and the coordinate section.
inline constexpr int find_keyword = 44;      // line read looking for "$cell" or "$coor"
inline constexpr int cluster_warning = 47;   // "Warning, no cell vectors" line
inline constexpr int read_vector_a = 54;     // line read of lattice vector a
inline constexpr int parse_vector_a = 55;    // parse of its three components
inline constexpr int read_vector_b = 56;     // the same for b
inline constexpr int parse_vector_b = 57;
inline constexpr int read_vector_c = 58;     // the same for c
inline constexpr int parse_vector_c = 59;
inline constexpr int cell_title = 60;        // "cell" line
inline constexpr int cell_vectors = 61;      // the three vector lines
inline constexpr int find_coor = 69;         // line read looking for "$coor" after the vectors
inline constexpr int atoms_title = 73;       // "atoms" line
inline constexpr int read_ion = 79;          // line read of an ion line
inline constexpr int parse_ion = 82;         // parse of an ion line
inline constexpr int too_many_ions = 108;    // "more than 500 ions/unit-cell" line
inline constexpr int no_lattice_cell = 253;  // "Error: no lattice cell found" line
inline constexpr int bad_lattice_cell = 256; // "Error: reading lattice cell" line

// The charge block.
inline constexpr int find_hirshfeld = 116;    // line read looking for the Hirshfeld title
inline constexpr int read_charge_head = 120;  // line read of the block's header line
inline constexpr int read_charge = 123;       // line read of an ion's charge line
inline constexpr int parse_charge = 125;      // parse of its charge field
inline constexpr int charges_read = 128;      // "Hirshfeld charges" line
inline constexpr int charges_missing = 134;   // "ck_E" line with the last line read
inline constexpr int charge_guess = 140;      // "a wild guess for the charges" lines

// The shell search.
inline constexpr int geometry_line = 167;     // "ck_n" line
inline constexpr int too_many_ligands = 193;  // "this cutoff leads to more than" line
inline constexpr int too_degenerate = 194;    // "this cell is too degenerate" line, next to the overflow's

// ligands.dat: the open, each record's write to the report and its console
// echo, and the close.
inline constexpr int open_report = 169;
inline constexpr int report_header = 172, console_header = 174;
inline constexpr int report_charge = 214, console_charge = 216;  // a point-charge line
inline constexpr int report_end = 220, console_end = 221;        // "End"
inline constexpr int report_coor_title = 222, console_coor_title = 223;  // "$coordinates"
inline constexpr int report_centre = 224, console_centre = 225;  // the centre ion at the origin
inline constexpr int report_coor = 229, console_coor = 230;      // a coordinate line
inline constexpr int report_coor_end = 232, console_coor_end = 233;      // "$end"
inline constexpr int report_feff_title = 235, console_feff_title = 236;  // "feff input"
inline constexpr int report_feff = 241, console_feff = 243;      // a feff line
inline constexpr int close_report = 246;

}  // namespace kestrin::loc
