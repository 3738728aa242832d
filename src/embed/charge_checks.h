// Charges kestrin-embed refuses to embed, though kestrin-import writes them
// with a warning: a file has other uses than an embedding, whose every
// figure these charges would make wrong without a sign of it.
#pragma once

#include "embed/load.h"

namespace kestrin::embed {

// A cell whose every charge is zero has no potential to reproduce. Throws
// cli::Error (status 1, file left for the caller to name).
void refuse_chargeless(const Loaded& in);

// Two ions within the sum of their covalent radii both made anions by
// --charges=guess (at least one of them guessed; a charge given by --charge
// or read from the file is the user's): ions that repel do not come that
// near, so the guess has made a cation an anion (Si -4 beside O -2 in a
// Cr2SiO4 guessed as Cr +6). Throws cli::Error (status 1) naming the first
// such pair.
void refuse_guessed_anion_contacts(const Loaded& in);

}  // namespace kestrin::embed
