// The ordering rules of the shell: which images count and how equal
// distances are told apart. Readers of ligands.dat need them without the
// search itself (sink.cpp defines them).
#pragma once

namespace kestrin {

// An image at this distance (Bohr) from the centre or nearer is the centre
// itself and is left out: the single-precision value nearest 1e-4, widened.
double lower_threshold();

// Added to each distance to make the key: the rank of the symbol's first
// letter in A..Z (0 when it is none) times the single-precision 1e-5,
// rounded to single precision. Symbols of different letters at one distance
// then sort by letter.
double tie_increment(const char el[2]);

}  // namespace kestrin
