// One whole run on a small structure file, checked against its console,
// error stream, status and report.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "process.h"

namespace kestrin::proc {

struct Case {
  std::string label;
  std::string content;
  std::string out;
  std::string err;
  int status;
  std::optional<std::string> report;  // ligands.dat after the run; none: absent
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

// Runs c.content as s.coord with the cutoff and checks every result; the
// structure file itself is never changed.
inline void check_run(const Case& c, const std::string& cutoff) {
  namespace fs = std::filesystem;
  TempDir dir;
  write_file(dir / "s.coord", c.content);
  const Result r = run(dir.path(), {"s.coord", cutoff});
  ASSERT_TRUE(r.clean_end()) << r.err;
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
  if (c.report) {
    ASSERT_TRUE(fs::exists(dir / "ligands.dat"));
    EXPECT_EQ(read_file(dir / "ligands.dat"), *c.report);
  } else {
    EXPECT_FALSE(fs::exists(dir / "ligands.dat"));
  }
  EXPECT_EQ(read_file(dir / "s.coord"), c.content);
}

}  // namespace kestrin::proc
