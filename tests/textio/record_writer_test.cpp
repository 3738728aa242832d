// Rendering of single fields and whole records, byte for byte.
#include "textio/field_render.h"
#include "textio/record_writer.h"
#include "textio/real_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using kestrin::Item;

// Writer settings are changed through free functions and would outlive a test, so the fixture
// resets them on both sides of each one. The tests run with sign_zero on, which is why a negative
// zero is expected to print its minus sign in the coordinates line of Records.
class WriterTest : public testing::Test {
 protected:
  void SetUp() override {
    // The reset has to come first: it also clears sign_zero, as SignZeroOff relies on, so the
    // other order would undo the setting.
    kestrin::reset_writer();
    kestrin::set_sign_zero(true);
  }
  void TearDown() override { kestrin::reset_writer(); }
};

// The renderers append to their output, so each call gets a fresh string and the result is exactly
// one field.
std::string real(double x, int w, int d) {
  std::string out;
  kestrin::render_real(out, x, w, d);
  return out;
}

std::string real_exact(double x, int w, int d) {
  std::string out;
  kestrin::render_real_exact(out, x, w, d);
  return out;
}

struct RealCase {
  double x;
  int w, d;
  const char* want;
};

// Both renderers are held to the same fixed texts. This catches an error they share, which
// FastAndExactRenderingAgree cannot see because it only compares one with the other.
TEST_F(WriterTest, RealFields) {
  for (const kestrin::fields::RealField& c : kestrin::fields::real_fields) {
    // The hexfloat form identifies the exact double; the default form keeps six digits and would
    // show neighbouring values as the same number.
    SCOPED_TRACE(testing::Message() << "value " << std::hexfloat << c.x << std::defaultfloat << " (" << c.x
                                    << ") in f" << c.w << "." << c.d);
    EXPECT_EQ(real(c.x, c.w, c.d), c.text);
    EXPECT_EQ(real_exact(c.x, c.w, c.d), c.text);
  }
}

TEST_F(WriterTest, RealFieldsAppend) {
  std::string out = "ab";
  // 7.00 takes four characters, so a width of 9 puts five blanks before it, after the text already
  // in the string.
  kestrin::render_real(out, 7.0, 9, 2);
  EXPECT_EQ(out, "ab     7.00");
}

// Without sign_zero, a value that prints as zeros has no sign; others keep theirs.
TEST_F(WriterTest, SignZeroOff) {
  // SetUp has just turned sign_zero on; this second reset takes it back to off.
  kestrin::reset_writer();
  // The sign depends on the rounded digits, not on the value: -0.0004 rounds to 0.000 and loses
  // it, while -0.0005 rounds to 0.001 and keeps it. -0.0625 is an exact tie at three decimals and
  // goes away from zero, to -0.063.
  const std::vector<RealCase> cases = {
      {-0.0, 9, 3, "    0.000"},
      {-0.0004, 9, 3, "    0.000"},
      {-4.9e-11, 20, 10, "        0.0000000000"},
      {-0.0625, 9, 3, "   -0.063"},
      {-0.0005, 9, 3, "   -0.001"},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.x << " in f" << c.w << "." << c.d);
    EXPECT_EQ(real(c.x, c.w, c.d), c.want);
  }
}

// The fast road and the reference must agree everywhere, notably next to
// the ties at the last decimal and next to the overflow limits.
TEST_F(WriterTest, FastAndExactRenderingAgree) {
  struct Field {
    int w, d;
  };
  const Field fields[] = {{8, 2}, {9, 2}, {9, 3}, {10, 3}, {12, 6}, {20, 10}};
  // The fixed seed makes the engine's draws repeat from run to run, so a reported mismatch can be
  // reproduced.
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> values;
  for (int i = 0; i < 4000; ++i) {
    // random magnitudes over the whole printable range and beyond
    int e = static_cast<int>(rng() % 26) - 14;
    // The exponent runs from -14 to 11, so magnitudes stay below 1e11. The widest field, f20.10,
    // has room for nine digits before the point, so some values overflow every field in the list.
    double v = unit(rng) * std::pow(10.0, e);
    values.push_back((rng() & 1) ? -v : v);
    // values at and beside ties of every decimal count used
    int d = 1 + static_cast<int>(rng() % 10);
    // Half a unit past a whole number of last decimals: 12.5 / 10^2 = 0.125 lies midway between
    // 0.12 and 0.13. Most such quotients have no exact double and land just beside the tie, hence
    // the neighbours on both sides below.
    double tie = (static_cast<double>(rng() % 2000000) + 0.5) / std::pow(10.0, d);
    values.push_back(tie);
    values.push_back(std::nextafter(tie, 0.0));
    values.push_back(-std::nextafter(tie, 1e300));
    // arbitrary bit patterns
    double bits;
    uint64_t b = rng();
    // Copying the bytes reinterprets the bits without breaking aliasing rules. The patterns can be
    // infinities, NaNs or subnormals; the comparison is between rendered strings, so a NaN needs
    // no special case.
    std::memcpy(&bits, &b, sizeof bits);
    values.push_back(bits);
  }
  // The larger values are where rounding adds a digit. In f8.2, 99999.99 just fills the field, but
  // 99999.995 would round to 100000.00, nine characters. The limits one digit shorter do the same
  // for negative values, whose sign takes a column.
  for (double limit : {99999.995, 9999.995, 999999.995, 99999.9995, 9999.9995, 999999.9995, 99999.9999995,
                       9999.9999995, 999999999.99999999995, 99999999.99999999995, 0.5, 0.05, 0.005, 5e-7,
                       5e-11}) {
    double v = limit;
    // Start 50 doubles below the limit; the next loop then takes 100 steps up, through the limit
    // itself to 49 above it.
    for (int i = 0; i < 50; ++i) v = std::nextafter(v, 0.0);
    for (int i = 0; i < 100; ++i, v = std::nextafter(v, 1e300)) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  int mismatches = 0;
  for (double x : values) {
    for (const Field& f : fields) {
      std::string fast = real(x, f.w, f.d), exact = real_exact(x, f.w, f.d);
      // The counter rises only when the texts differ. Every mismatch is counted for the final
      // check, but only the first 20 are printed.
      if (fast != exact && ++mismatches <= 20) {
        ADD_FAILURE() << "value " << std::hexfloat << x << std::defaultfloat << " (" << x << ") in f" << f.w
                      << "." << f.d << ": render_real \"" << fast << "\", render_real_exact \"" << exact << "\"";
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(WriterTest, IntegerFields) {
  struct IntCase {
    int32_t v;
    int w;
    const char* want;
  };
  // The sign counts towards the width: -99 fits three columns, -100 does not and fills them with
  // stars. INT32_MIN needs 11 columns, and its magnitude does not fit in int32_t.
  const std::vector<IntCase> cases = {
      {5, 3, "  5"},
      {-5, 3, " -5"},
      {0, 3, "  0"},
      {999, 3, "999"},
      {-99, 3, "-99"},
      {1000, 3, "***"},
      {-100, 3, "***"},
      {50000, 9, "    50000"},
      {0, 1, "0"},
      {10, 1, "*"},
      {INT32_MAX, 10, "2147483647"},
      {INT32_MIN, 11, "-2147483648"},
      {INT32_MIN, 10, "**********"},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.v << " in i" << c.w);
    std::string out;
    kestrin::render_int(out, c.v, c.w);
    EXPECT_EQ(out, c.want);
  }
}

TEST_F(WriterTest, TextFields) {
  struct TextCase {
    std::string text;
    int w;
    std::string want;
  };
  // Short text is set to the right, long text keeps its leftmost characters, and width -1 takes
  // the text at its own length. The explicit length 4 is needed because the embedded zero byte
  // would otherwise end the string.
  const std::vector<TextCase> cases = {
      {"O ", 2, "O "},
      {"abc", 2, "ab"},
      {"abc", 5, "  abc"},
      {"abc", 3, "abc"},
      {"abc ", -1, "abc "},
      {std::string(80, ' '), -1, std::string(80, ' ')},
      {std::string("a\0\t\xff", 4), -1, std::string("a\0\t\xff", 4)},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\" width " + std::to_string(c.w));
    std::string out;
    kestrin::render_text(out, c.text, c.w);
    EXPECT_EQ(out, c.want);
  }
}

// ---------------------------------------------------------------------------
// Whole records

struct RecordCase {
  const char* name;
  std::string descriptor;
  // Taken in order by the fields of the descriptor, which starts again on a new line while items
  // remain.
  std::vector<Item> items;
  std::string want;
};

TEST_F(WriterTest, Records) {
  // 7 characters and 73 blanks make 80. These blanks belong to an item, so they must survive at
  // the end of the line, unlike those made by an x field.
  const std::string eighty = "x.coord" + std::string(73, ' ');
  // A line stops at the first field that has no item left, so 3a and 2a give the same header when
  // two texts remain, and 9f8.2 prints four numbers when given four.
  const std::vector<RecordCase> cases = {
      {"three lines of three fields",
       "(3f10.3)",
       {7.8, 0.0, 0.0, 0.0, 7.8, 0.0, 0.0, 0.0, 7.8},
       "     7.800     0.000     0.000\n"
       "     0.000     7.800     0.000\n"
       "     0.000     0.000     7.800\n"},
      {"items stop in the second line", "(3f10.3)", {1.0, 2.0, 3.0, 4.0}, "     1.000     2.000     3.000\n     4.000\n"},
      {"letters in either case, blanks ignored", "( 3F10.3 )", {7.8, 0.0, 0.0}, "     7.800     0.000     0.000\n"},
      {"report header, 3a with five items",
       "(f12.6,6x,a,19x,a,10x,3a)",
       {1.0, "x y z", "q", "radius from ", "Mg"},
       "    1.000000      x y z                   q          radius from Mg\n"},
      {"report header, 2a",
       "(f12.6,6x,a,19x,a,10x,2a)",
       {1.0, "x y z", "q", "radius from ", "Mg"},
       "    1.000000      x y z                   q          radius from Mg\n"},
      {"ck_n line",
       "(a,3i3,9f8.2)",
       {"ck_n", 2, 2, 2, 0.194365, 0.2, 0.1, 7.0},
       "ck_n  2  2  2    0.19    0.20    0.10    7.00\n"},
      {"too many ligands",
       "(a,i9,a)",
       {"this cutoff leads to more than", 50000, " neibors. too many, try smaller cutoff"},
       "this cutoff leads to more than    50000 neibors. too many, try smaller cutoff\n"},
      {"two texts, one field", "(a)", {"one", "two"}, "one\ntwo\n"},
      {"two texts, nine fields", "(9a)", {"one", "two"}, "onetwo\n"},
      {"argument echo keeps its blanks", "(2a)", {"file: ", eighty}, "file: " + eighty + "\n"},
      {"cutoff line", "(a,f9.2,a)", {"ligands cutoff set to:", 7.0, " Bohr"}, "ligands cutoff set to:     7.00 Bohr\n"},
      {"text then real", "(2a,f9.3)", {"abc", "de", 1.5}, "abcde    1.500\n"},
      {"blanks at the end are dropped", "(a,5x)", {"abc"}, "abc\n"},
      {"blanks at the end of every line are dropped", "(a,2x)", {"ab", "cd"}, "ab\ncd\n"},
      {"leading blanks on every line", "(2x,a)", {"ab", "cd"}, "  ab\n  cd\n"},
      {"blanks before an unused field are dropped", "(a2,8x,3f20.10,f9.2)", {"O ", 1.0, -2.0, 3.0},
       "O         " "        1.0000000000" "       -2.0000000000" "        3.0000000000\n"},
      {"point charge line",
       "(3f12.6,f9.3,2x,a2,f9.3,i5)",
       {1.0, -2.5, 0.125, 3.5, "Mg", 0.0, 1},
       "    1.000000   -2.500000    0.125000    3.500  Mg    0.000    1\n"},
      {"coordinates line", "(a2,8x,3f20.10)", {"o ", 0.0, -0.0, 1.5},
       "o         " "        0.0000000000" "       -0.0000000000" "        1.5000000000\n"},
      {"feff line",
       "(3f12.6,i4,a2,f12.6,i4)",
       {0.0, 0.0, 0.0, 8, "Mg", 2.0, 1},
       "    0.000000    0.000000    0.000000   8Mg    2.000000   1\n"},
      {"feff line, two records' worth",
       "(3f12.6,i4,a2,f12.6,i4)",
       {0.0, 0.0, 0.0, 8, "Mg", 2.0, 1, 1.0, 1.0, 1.0, 12, "O ", -3.0, 2},
       "    0.000000    0.000000    0.000000   8Mg    2.000000   1\n"
       "    1.000000    1.000000    1.000000  12O    -3.000000   2\n"},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.descriptor);
    // The prefix shows that format_record appends and leaves earlier text alone.
    std::string out = "keep:";
    kestrin::format_record(out, c.descriptor, c.items);
    EXPECT_EQ(out, "keep:" + c.want);
  }
}

TEST_F(WriterTest, RecordLengths) {
  std::string out;
  kestrin::format_record(out, "(f12.6,6x,a,19x,a,10x,3a)",
                         std::vector<Item>{1.0, "x y z", "q", "radius from ", "Mg"});
  // 12 + 6 + 5 + 19 + 1 + 10 + 12 + 2 = 67; the unused third text field adds nothing.
  EXPECT_EQ(out.size(), 68u);  // 67 characters and the line feed
  // Without clearing, the next record would be appended and the sizes would add up.
  out.clear();
  kestrin::format_record(out, "(a,3i3,9f8.2)", std::vector<Item>{"ck_n", 2, 2, 2, 0.194365, 0.2, 0.1, 7.0});
  // 4 for the text, 3 times 3, 4 times 8, and the line feed.
  EXPECT_EQ(out.size(), 46u);
  out.clear();
  kestrin::format_record(out, "(a,i9,a)",
                         std::vector<Item>{"this cutoff leads to more than", 50000,
                                           " neibors. too many, try smaller cutoff"});
  EXPECT_EQ(out.size(), 78u);
}

// The same descriptor text, rendered again after other descriptors, gives the
// same line (a cached parse must not leak state between records).
TEST_F(WriterTest, DescriptorsReused) {
  std::string first, again;
  kestrin::format_record(first, "(a,3i3,9f8.2)", std::vector<Item>{"ck_n", 2, 2, 2, 0.194365, 0.2, 0.1, 7.0});
  std::string other;
  // Two items for three fields, so this record ends partway through its descriptor, a likely place
  // for leftover state.
  kestrin::format_record(other, "(3f10.3)", std::vector<Item>{1.0, 2.0});
  kestrin::format_record(other, "(a,5x)", std::vector<Item>{"z"});
  kestrin::format_record(again, "(a,3i3,9f8.2)", std::vector<Item>{"ck_n", 2, 2, 2, 0.194365, 0.2, 0.1, 7.0});
  EXPECT_EQ(first, again);
}

}  // namespace
