// What a reader's crystal must hold, written in the source's units
// (Angstrom), and the check of a crystal against it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "crystalio/crystal.h"
#include "structure/units.h"

namespace kestrin::crystalio {

using Row = std::array<double, 3>;

struct IonExpect {
  std::string el, label, isotope;
  Row xyz;  // Angstrom
};

struct CrystalExpect {
  std::string format;
  bool cluster = false;
  std::array<Row, 3> cell{};  // Angstrom; unused for a cluster
  std::vector<IonExpect> ions;
  std::vector<std::string> notes, warnings;
};

// Positions within `room` Angstrom: the division by kestrin's factor on
// reading and the multiplication here cost a few units of the last place.
inline void expect_crystal(const Crystal& c, const CrystalExpect& want, double room) {
  EXPECT_EQ(c.format, want.format);
  EXPECT_EQ(c.cluster, want.cluster);
  if (!want.cluster) {
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.cell[i][k] * bohr_to_angstrom, want.cell[i][k], room) << "cell " << i << k;
  }
  ASSERT_EQ(c.ions.size(), want.ions.size());
  for (std::size_t n = 0; n < c.ions.size(); ++n) {
    SCOPED_TRACE("ion " + std::to_string(n + 1));
    EXPECT_EQ(c.ions[n].el, want.ions[n].el);
    EXPECT_EQ(c.ions[n].label, want.ions[n].label);
    EXPECT_EQ(c.ions[n].isotope, want.ions[n].isotope);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.ions[n].xyz[k] * bohr_to_angstrom, want.ions[n].xyz[k], room);
  }
  EXPECT_EQ(c.notes, want.notes);
  EXPECT_EQ(c.warnings, want.warnings);
}

// The message of the InputError `read` throws; "nothing thrown" if none.
template <class Read>
std::string input_error(Read&& read) {
  try {
    read();
  } catch (const InputError& e) {
    return e.what();
  }
  return "nothing thrown";
}

}  // namespace kestrin::crystalio
