// Reading: arguments, the structure file line by line, free-form value lists,
// decimal conversion, the outcome protocol and the fatal report.
#include "textio/line_reader.h"
#include "textio/terminate.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using kestrin::Handling;
using kestrin::Outcome;
using kestrin::Target;

const char* outcome_name(Outcome o) {
  switch (o) {
    case Outcome::ok: return "ok";
    case Outcome::end: return "end";
    case Outcome::error: return "error";
  }
  return "?";
}

std::string pad(std::string s, size_t width = 80) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// Runs `f`, which must end the run through the fatal input error; gives the
// report the run's end carries for standard error, and checks the status and
// that nothing was written meanwhile (the catcher writes the report).
template <class F>
std::string fatal_report_of(F f) {
  testing::internal::CaptureStderr();
  int status = -99;
  std::string report;
  try {
    f();
  } catch (const kestrin::RunEnd& e) {
    status = e.status;
    report = e.report;
  } catch (...) {
    status = -98;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(status, 2) << "-99: the statement returned; -98: something else was thrown";
  return report;
}

std::string span_report(int loc, const std::string& message) {
  return "At line " + std::to_string(loc) + " of file kestrin\nOstrel runtime error: " + message + "\n";
}

// The ion-line shape: a 2-byte symbol and three doubles, each starting from a
// value the parse must leave alone unless it assigns one.
constexpr double keep = -7.25;
struct IonTargets {
  char el[2] = {'#', '#'};
  double x = keep, y = keep, z = keep;
  std::vector<Target> list() {
    return {Target::of_text(el, 2), Target::of_real(&x), Target::of_real(&y), Target::of_real(&z)};
  }
  std::string symbol() const { return std::string(el, 2); }
};


// ---------------------------------------------------------------------------
// Value lists on the ion-line shape

struct IonCase {
  std::string input;
  std::string el;
  double x, y, z;
  Outcome outcome;
  int32_t status;
};

class ValueListTest : public testing::Test {};

TEST_F(ValueListTest, IonLines) {
  const std::vector<IonCase> cases = {
      {"Si 1.0 2.0 3.0", "Si", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"O 1.0 2.0", "O ", 1.0, 2.0, keep, Outcome::end, -1},
      {"Si", "Si", keep, keep, keep, Outcome::end, -1},
      {"", "##", keep, keep, keep, Outcome::end, -1},
      {"si 1 2 3", "si", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"Fe3+ 1 2 3", "Fe", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"'O' 1 2 3", "O ", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"12 1 2 3", "12", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"7 1 2 3", "7 ", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"12ab 1 2 3", "12", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"   O    1.0   2.0   3.0", "O ", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"O,1.0,2.0,3.0", "O ", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"O;1.0;2.0;3.0", "O ", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"O , 1.0 ,2.0, 3.0", "O ", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"O\t1.0\t2.0\t3.0", "O ", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"O 1.0;2.0,3.0", "O ", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {",1.0,2.0,3.0", "##", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"O,,2.0,3.0", "O ", keep, 2.0, 3.0, Outcome::ok, 0},
      {"O 1.0 ,, 3.0", "O ", 1.0, keep, 3.0, Outcome::ok, 0},
      {"O 1.0 ,  , 3.0", "O ", 1.0, keep, 3.0, Outcome::ok, 0},
      {"O 1.0 , 2.0", "O ", 1.0, 2.0, keep, Outcome::end, -1},
      {"O 1.0 / 3.0", "O ", 1.0, keep, keep, Outcome::ok, 0},
      {"O 1.0 2.0/3.0", "O ", 1.0, 2.0, keep, Outcome::ok, 0},
      {"/", "##", keep, keep, keep, Outcome::ok, 0},
      {"O 1.0 abc 3.0", "O ", 1.0, keep, keep, Outcome::error, 5010},
      {"O 1.0 2.0 1.5e", "O ", 1.0, 2.0, keep, Outcome::error, 5010},
      {"O 1.0 2.0 -", "O ", 1.0, 2.0, keep, Outcome::error, 5010},
      {"O 1.0 2.0 3.0 extra words", "O ", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"O 1.0 2.0 3.0 1.5.2 'unclosed", "O ", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"Si1.0 2.0 3.0", "Si", 2.0, 3.0, keep, Outcome::end, -1},
      {"O\"x 1 2 3", "O\"", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"\xC3\xA9 1 2 3", "\xC3\xA9", 1.0, 2.0, 3.0, Outcome::ok, 0},
      // quoted texts
      {"\"a,b\" 1 2 3", "a,", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"'a b' 1 2 3", "a ", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"'it''s' 1 2 3", "it", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"'''x' 1 2 3", "'x", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"'\"x' 1 2 3", "\"x", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"'' 1 2 3", "  ", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"'O',1,2,3", "O ", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"'O 1 2 3", "##", keep, keep, keep, Outcome::end, -1},
      {"'O'x 1 2 3", "##", keep, keep, keep, Outcome::error, 5010},
      // repeat counts
      {"O 3*1.5", "O ", 1.5, 1.5, 1.5, Outcome::ok, 0},
      {"O 2*1.5 3", "O ", 1.5, 1.5, 3.0, Outcome::ok, 0},
      {"O 5*2.0", "O ", 2.0, 2.0, 2.0, Outcome::ok, 0},
      {"O 2* 5.0", "O ", keep, keep, 5.0, Outcome::ok, 0},
      {"O 3*", "O ", keep, keep, keep, Outcome::ok, 0},
      {"O 200000000*1.0", "O ", 1.0, 1.0, 1.0, Outcome::ok, 0},
      {"O 0*1.0", "O ", keep, keep, keep, Outcome::error, 5010},
      {"O 200000001*1.0", "O ", keep, keep, keep, Outcome::error, 5010},
      {"O 99999999999999999999*1.0", "O ", keep, keep, keep, Outcome::error, 5010},
      {"2*Si 1 2 3", "Si", keep, keep, keep, Outcome::error, 5010},
      {"1*Si 1 2 3", "Si", 1.0, 2.0, 3.0, Outcome::ok, 0},
      {"O 1 2 8,5", "O ", 1.0, 2.0, 8.0, Outcome::ok, 0},
      {"O . +. .e5", "O ", 0.0, 0.0, 0.0, Outcome::ok, 0},
  };
  for (const IonCase& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    IonTargets t;
    std::string text = pad(c.input);
    int32_t status = 0;
    std::vector<Target> targets = t.list();
    Outcome got = kestrin::parse_values(text, 1, 80, targets, 40, kestrin::handle_status, &status);
    EXPECT_STREQ(outcome_name(got), outcome_name(c.outcome));
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(t.symbol(), c.el);
    EXPECT_EQ(t.x, c.x);
    EXPECT_EQ(t.y, c.y);
    EXPECT_EQ(t.z, c.z);
  }
}

// A repeated double that meets a text target.
TEST_F(ValueListTest, RepeatedRealMeetingText) {
  double x = keep;
  char el[2] = {'#', '#'};
  std::vector<Target> targets = {Target::of_real(&x), Target::of_text(el, 2)};
  std::string text = pad("2*1.5 O");
  int32_t status = 0;
  EXPECT_EQ(kestrin::parse_values(text, 1, 80, targets, 40, kestrin::handle_status, &status), Outcome::error);
  EXPECT_EQ(status, 5010);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(std::string(el, 2), "##");
}

// Only the columns of the span are seen, whatever stands around them.
TEST_F(ValueListTest, SpansOfLongerTexts) {
  struct SpanCase {
    std::string text;
    int first, last;
    int n;  // doubles
    std::vector<double> want;
    Outcome outcome;
  };
  const std::vector<SpanCase> cases = {
      {pad(std::string(40, 'x') + "   2.5000yyyyyyy"), 41, 49, 1, {2.5}, Outcome::ok},
      {pad(std::string(40, 'x') + "2.50001234"), 41, 49, 1, {2.5000123}, Outcome::ok},
      {pad(std::string(40, 'x') + "         7.0"), 41, 49, 1, {keep}, Outcome::end},
      {pad(std::string(40, '1') + "      1.5e" + "5"), 41, 50, 1, {keep}, Outcome::error},
      {pad("ab1.5 2.5 3.5"), 3, 80, 3, {1.5, 2.5, 3.5}, Outcome::ok},
      {pad("9 1.5 2.5"), 3, 80, 3, {1.5, 2.5, keep}, Outcome::end},
      {"1.5e", 1, 4, 1, {keep}, Outcome::error},
      {"1.5E+", 1, 5, 1, {keep}, Outcome::error},
      {"-", 1, 1, 1, {keep}, Outcome::error},
      {"+", 1, 1, 1, {keep}, Outcome::error},
      {"1.5", 1, 3, 1, {1.5}, Outcome::ok},
      {"1.5e3", 1, 5, 1, {1500.0}, Outcome::ok},
      {"1.5", 1, 2, 1, {1.0}, Outcome::ok},
      {"2*", 1, 2, 2, {keep, keep}, Outcome::ok},
      {"2*4", 1, 3, 2, {4.0, 4.0}, Outcome::ok},
      {"nan", 2, 3, 1, {keep}, Outcome::error},
      {"inf", 1, 3, 1, {std::numeric_limits<double>::infinity()}, Outcome::ok},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\" columns " + std::to_string(c.first) + "-" + std::to_string(c.last));
    std::vector<double> v(c.n, keep);
    std::vector<Target> targets;
    for (double& d : v) targets.push_back(Target::of_real(&d));
    int32_t status = 0;
    Outcome got = kestrin::parse_values(c.text, c.first, c.last, targets, 40, kestrin::handle_status, &status);
    EXPECT_STREQ(outcome_name(got), outcome_name(c.outcome));
    EXPECT_EQ(v, c.want);
  }
}

// ---------------------------------------------------------------------------
// Double items, one double target

struct RealCase {
  std::string input;
  double want;  // ignored for nan
  Outcome outcome;
};

TEST_F(ValueListTest, DoubleForms) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<RealCase> cases = {
      {"1.0d0", 1.0, Outcome::ok},
      {"1.0D+00", 1.0, Outcome::ok},
      {"1d0", 1.0, Outcome::ok},
      {"1.0e0", 1.0, Outcome::ok},
      {"1.0E0", 1.0, Outcome::ok},
      {"1.0+0", 1.0, Outcome::ok},
      {"+1.", 1.0, Outcome::ok},
      {"10E-1", 1.0, Outcome::ok},
      {"1.0-3", 1.0e-3, Outcome::ok},
      {"2.5+2", 250.0, Outcome::ok},
      {"1.5d-2", 0.015, Outcome::ok},
      {"-2.75e1", -27.5, Outcome::ok},
      {"1e0005", 1e5, Outcome::ok},
      {"0000001.5", 1.5, Outcome::ok},
      {"12.25", 12.25, Outcome::ok},
      {".5", 0.5, Outcome::ok},
      {"-.5", -0.5, Outcome::ok},
      {"5.", 5.0, Outcome::ok},
      {".", 0.0, Outcome::ok},
      {"+.", 0.0, Outcome::ok},
      {".e5", 0.0, Outcome::ok},
      {"8,5", 8.0, Outcome::ok},
      {"8;5", 8.0, Outcome::ok},
      {"8 5", 8.0, Outcome::ok},
      {"8/", 8.0, Outcome::ok},
      {"1e999", inf, Outcome::ok},
      {"-1e999", -inf, Outcome::ok},
      {"1e-400", 0.0, Outcome::ok},
      {"-Inf", -inf, Outcome::ok},
      {"infinity", inf, Outcome::ok},
      {"INFINITY", inf, Outcome::ok},
      {"+inf", inf, Outcome::ok},
      {"-InFiNiTy", -inf, Outcome::ok},
      {"1.0q0", keep, Outcome::error},
      {"1.5.2", keep, Outcome::error},
      {"1.5e", keep, Outcome::error},
      {"1.5e+", keep, Outcome::error},
      {"1.5ee2", keep, Outcome::error},
      {"1e1.5", keep, Outcome::error},
      {"1.5x", keep, Outcome::error},
      {"e5", keep, Outcome::error},
      {"--1", keep, Outcome::error},
      {"-", keep, Outcome::error},
      {"abc", keep, Outcome::error},
      {"0x1p3", keep, Outcome::error},
      {"infinit", keep, Outcome::error},
      {"infinityx", keep, Outcome::error},
      {"in", keep, Outcome::error},
      {"nan(1)", keep, Outcome::error},
      {"'1.0'", keep, Outcome::error},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    double v = keep;
    Target t = Target::of_real(&v);
    std::string text = pad(c.input);
    int32_t status = 0;
    Outcome got = kestrin::parse_values(text, 1, 80, {&t, 1}, 41, kestrin::handle_status, &status);
    EXPECT_STREQ(outcome_name(got), outcome_name(c.outcome));
    EXPECT_EQ(status, c.outcome == Outcome::error ? 5010 : 0);
    EXPECT_EQ(v, c.want);
  }
}

TEST_F(ValueListTest, NotANumber) {
  for (const char* input : {"NaN", "nan", "-nan", "+NAN"}) {
    SCOPED_TRACE(input);
    double v = keep;
    Target t = Target::of_real(&v);
    std::string text = pad(input);
    int32_t status = 0;
    EXPECT_EQ(kestrin::parse_values(text, 1, 80, {&t, 1}, 41, kestrin::handle_status, &status), Outcome::ok);
    EXPECT_TRUE(std::isnan(v));
  }
}

// ---------------------------------------------------------------------------
// Decimal to double: correctly rounded, ties to even, exact bit patterns

TEST_F(ValueListTest, CorrectlyRoundedConversion) {
  const std::string half_min_subnormal =
      "2.47032822920623272088284396434110686182529901307162382212792841250337"
      "7536351043759326499181808179961898982823477228588654633283551779698981"
      "9938739800539093906315035659515570226392290858392449105184435931802849"
      "9365361525003193704576782492193656236698636584807570015857692699037063"
      "1192827955855133292783433840935197801553124659726357957462276646527282"
      "7220056374006485499977096599470454020828166226237857393450736339007967"
      "7619305775067401763246736009689513405355374585166611342237666786041621"
      "5968046191446729184030053005753084904876539171138659164623952491262365"
      "3881879636239373280423891018672348497668235089863388587925628302755995"
      "6575244555072551893136908362547791869486679949683240497058210285131854"
      "51396213837722826145437693412532098591327667236328125";
  const std::string one_and_half_ulp = "1.00000000000000011102230246251565404236316680908203125";
  struct BitsCase {
    std::string input;
    uint64_t bits;
  };
  const std::vector<BitsCase> cases = {
      {"0.1", 0x3FB999999999999AULL},
      {"1-1", 0x3FB999999999999AULL},
      {"1.0d-1", 0x3FB999999999999AULL},
      {"0.3", 0x3FD3333333333333ULL},
      {"7.8", 0x401F333333333333ULL},
      {"0.529177", 0x3FE0EF049A9973DAULL},
      {"1e23", 0x44B52D02C7E14AF6ULL},
      {"123456789012345678901234567890", 0x45F8EE90FF6C373EULL},
      {"9007199254740993", 0x4340000000000000ULL},  // halfway, to even (down)
      {"9007199254740995", 0x4340000000000002ULL},  // halfway, to even (up)
      {"9007199254740993.0000000000000001", 0x4340000000000001ULL},
      {"9007199254740993." + std::string(300, '0'), 0x4340000000000000ULL},
      {"9007199254740993." + std::string(300, '0') + "1", 0x4340000000000001ULL},
      {one_and_half_ulp, 0x3FF0000000000000ULL},
      {"1.00000000000000011102230246251565404236316680908203126", 0x3FF0000000000001ULL},
      {"1.00000000000000011102230246251565404236316680908203124999", 0x3FF0000000000000ULL},
      {one_and_half_ulp + std::string(200, '0') + "1", 0x3FF0000000000001ULL},
      {"1.00000000000000033306690738754696212708950042724609375", 0x3FF0000000000002ULL},
      {"0." + std::string(399, '0') + "1e400", 0x3FF0000000000000ULL},
      {"1" + std::string(400, '0') + "e-400", 0x3FF0000000000000ULL},
      {"2.2250738585072011e-308", 0x000FFFFFFFFFFFFFULL},
      {"2.2250738585072012e-308", 0x0010000000000000ULL},
      {"2.2250738585072014e-308", 0x0010000000000000ULL},
      {"4.4501477170144023e-308", 0x001FFFFFFFFFFFFFULL},
      {"4.9406564584124654e-324", 0x0000000000000001ULL},
      {"5e-324", 0x0000000000000001ULL},
      {"2.4703282292062328e-324", 0x0000000000000001ULL},
      {"2.4703282292062327e-324", 0x0000000000000000ULL},
      {half_min_subnormal + "e-324", 0x0000000000000000ULL},
      {half_min_subnormal + "000001e-324", 0x0000000000000001ULL},
      {"1.7976931348623157e308", 0x7FEFFFFFFFFFFFFFULL},
      {"1.7976931348623158e308", 0x7FEFFFFFFFFFFFFFULL},
      {"1.7976931348623159e308", 0x7FF0000000000000ULL},
      {"-0", 0x8000000000000000ULL},
      {"-0.0e5", 0x8000000000000000ULL},
  };
  for (const BitsCase& c : cases) {
    SCOPED_TRACE("input \"" + c.input.substr(0, 70) + (c.input.size() > 70 ? "...\"" : "\""));
    double v = keep;
    Target t = Target::of_real(&v);
    // Items have no length limit within their span, so the long ones get a long span.
    std::string text = pad(c.input, std::max<size_t>(80, c.input.size() + 1));
    int32_t status = 0;
    EXPECT_EQ(kestrin::parse_values(text, 1, static_cast<int>(text.size()), {&t, 1}, 41,
                                    kestrin::handle_status, &status),
              Outcome::ok);
    EXPECT_EQ(std::bit_cast<uint64_t>(v), c.bits) << "got " << v;
  }
}

// ---------------------------------------------------------------------------
// Outcome protocol: handled outcomes come back silently, others end the run.

TEST_F(ValueListTest, HandledOutcomesPrintNothing) {
  struct HandledCase {
    std::string input;
    Handling h;
    Outcome outcome;
  };
  const std::vector<HandledCase> cases = {
      {"O 1.0", kestrin::handle_end, Outcome::end},
      {"O 1.0", kestrin::handle_end_error, Outcome::end},
      {"O 1.0 x", kestrin::handle_end_error, Outcome::error},
      {"O 1.0 x", kestrin::handle_error, Outcome::error},
      {"O 1 2 3", kestrin::handle_none, Outcome::ok},
  };
  for (const HandledCase& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    IonTargets t;
    std::string text = pad(c.input);
    std::vector<Target> targets = t.list();
    testing::internal::CaptureStderr();
    Outcome got = Outcome::ok;
    try {
      got = kestrin::parse_values(text, 1, 80, targets, 40, c.h);
    } catch (...) {
      testing::internal::GetCapturedStderr();
      ADD_FAILURE() << "the statement ended the run";
      continue;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(outcome_name(got), outcome_name(c.outcome));
  }
}

TEST_F(ValueListTest, UnhandledOutcomesGiveTheReport) {
  struct FatalCase {
    std::string input;
    Handling h;
    int loc;
    std::string message;
  };
  const std::vector<FatalCase> cases = {
      {"O 1.0 2.0", kestrin::handle_none, 55, "End of file"},
      {"", kestrin::handle_error, 62, "End of file"},
      {"O 1.0 abc 3.0", kestrin::handle_none, 55, "Bad real number in item 3 of list input"},
      {"O 1.0 abc 3.0", kestrin::handle_end, 55, "Bad real number in item 3 of list input"},
      {"O 1.5e", kestrin::handle_none, 55, "Bad real number in item 2 of list input"},
      {"'O'x 1 2 3", kestrin::handle_none, 55, "Invalid string input in item 1"},
      {"O 0*1.0", kestrin::handle_none, 55, "Zero repeat count in item 2 of list input"},
      {"O 1 0*1.0", kestrin::handle_none, 55, "Zero repeat count in item 3 of list input"},
      {"O 300000000*1.0", kestrin::handle_none, 55, "Repeat count overflow in item 2 of list input"},
      {"2*Si 1 2 3", kestrin::handle_none, 55, "Read type CHARACTER where REAL was expected for item 2"},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE("input \"" + c.input + "\"");
    IonTargets t;
    std::string text = pad(c.input);
    std::vector<Target> targets = t.list();
    std::string err = fatal_report_of([&] { kestrin::parse_values(text, 1, 80, targets, c.loc, c.h); });
    EXPECT_EQ(err, span_report(c.loc, c.message));
  }
}

// The first two doubles of a short span are kept when the third runs out.
TEST_F(ValueListTest, ServedTargetsSurviveAFatalEnd) {
  std::string text = pad("Q 1.5 2.5");
  double v[3] = {keep, keep, keep};
  std::vector<Target> targets = {Target::of_real(&v[0]), Target::of_real(&v[1]), Target::of_real(&v[2])};
  std::string err = fatal_report_of([&] { kestrin::parse_values(text, 3, 80, targets, 57, kestrin::handle_none); });
  EXPECT_EQ(err, span_report(57, "End of file"));
  EXPECT_EQ(v[0], 1.5);
  EXPECT_EQ(v[1], 2.5);
  EXPECT_EQ(v[2], keep);
}

TEST_F(ValueListTest, RepeatedRealMeetingTextMessage) {
  double x = keep;
  char el[2] = {'#', '#'};
  std::vector<Target> targets = {Target::of_real(&x), Target::of_text(el, 2)};
  std::string text = pad("2*1.5 O");
  std::string err = fatal_report_of([&] { kestrin::parse_values(text, 1, 80, targets, 55, kestrin::handle_none); });
  EXPECT_EQ(err, span_report(55, "Read type REAL where CHARACTER was expected for item 2"));
}

TEST(FatalReport, Layout) {
  EXPECT_EQ(kestrin::format_fatal_report({55, -1, {}}, "End of file"),
            "At line 55 of file kestrin\nOstrel runtime error: End of file\n");
  EXPECT_EQ(kestrin::format_fatal_report({79, 15, "a.coord"}, "End of file"),
            "At line 79 of file kestrin (unit = 15, file = 'a.coord')\nOstrel runtime error: End of file\n");
  EXPECT_EQ(kestrin::format_fatal_report({36, 15, ""}, "File '' does not exist"),
            "At line 36 of file kestrin (unit = 15, file = '')\nOstrel runtime error: File '' does not exist\n");
}

// ---------------------------------------------------------------------------
// Line reads from real files

class LineReadTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kestrin_lines_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    reader_.reset();
    for (const std::string& f : files_) unlink(f.c_str());
    rmdir(dir_.c_str());
  }

  std::string make_file(const std::string& content) {
    std::string path = dir_ + "/f" + std::to_string(files_.size()) + ".coord";
    files_.push_back(path);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
    return path;
  }

  // A fresh reader on a file holding `content`.
  kestrin::LineReader& open_file(const std::string& content) {
    path_ = make_file(content);
    reader_ = std::make_unique<kestrin::LineReader>();
    reader_->open_file(pad(path_), 36);
    return *reader_;
  }

  std::string dir_, path_;
  std::vector<std::string> files_;
  std::unique_ptr<kestrin::LineReader> reader_;
};

struct Read {
  Outcome outcome;
  int32_t status;
  std::string line;  // what `line` holds after the read, before its blank fill
};

struct FileCase {
  const char* name;
  std::string content;
  std::vector<Read> reads;
};

TEST_F(LineReadTest, Sequences) {
  const std::string x80(80, 'x');
  const std::vector<FileCase> cases = {
      {"plain", "abc\n", {{Outcome::ok, 0, "abc"}, {Outcome::end, -1, "abc"}, {Outcome::error, 5008, "abc"},
                          {Outcome::error, 5008, "abc"}}},
      {"empty line", "\n", {{Outcome::ok, 0, ""}, {Outcome::end, -1, ""}}},
      {"empty lines", "x\n\n\ny\n", {{Outcome::ok, 0, "x"}, {Outcome::ok, 0, ""}, {Outcome::ok, 0, ""},
                                     {Outcome::ok, 0, "y"}, {Outcome::end, -1, "y"}}},
      {"100 bytes", std::string(100, 'x') + "\nnext\n",
       {{Outcome::ok, 0, x80}, {Outcome::ok, 0, "next"}, {Outcome::end, -1, "next"}}},
      {"exactly 80 then LF", x80 + "\nnext\n", {{Outcome::ok, 0, x80}, {Outcome::ok, 0, "next"}}},
      {"exactly 80 then CR LF", x80 + "\r\nnext\n", {{Outcome::ok, 0, x80}, {Outcome::ok, 0, "next"}}},
      {"lone CR beyond 80 is skipped", std::string(85, 'x') + "\rzz\nnext\n",
       {{Outcome::ok, 0, x80}, {Outcome::ok, 0, "next"}, {Outcome::end, -1, "next"}}},
      {"lone CR right after 80", x80 + "\rzz\nnext\n", {{Outcome::ok, 0, x80}, {Outcome::ok, 0, "next"}}},
      {"very long line", std::string(10000, 'x') + "\nafter\n", {{Outcome::ok, 0, x80}, {Outcome::ok, 0, "after"}}},
      {"long last line", std::string(90, 'x'), {{Outcome::ok, 0, x80}, {Outcome::end, -1, x80}}},
      {"80 bytes, no LF", x80, {{Outcome::ok, 0, x80}, {Outcome::end, -1, x80}}},
      {"CR LF", "abc\r\ndef\r\n", {{Outcome::ok, 0, "abc"}, {Outcome::ok, 0, "def"}, {Outcome::end, -1, "def"}}},
      {"79 bytes CR LF", std::string(79, 'y') + "\r\nz\n",
       {{Outcome::ok, 0, std::string(79, 'y')}, {Outcome::ok, 0, "z"}}},
      {"lone CR", "ab\rcd\n", {{Outcome::ok, 0, "ab"}, {Outcome::ok, 0, "cd"}, {Outcome::end, -1, "cd"}}},
      {"CR CR LF", "ab\r\r\ncd\n", {{Outcome::ok, 0, "ab"}, {Outcome::ok, 0, ""}, {Outcome::ok, 0, "cd"}}},
      {"CR as last byte", "ab\r", {{Outcome::ok, 0, "ab"}, {Outcome::end, -1, "ab"}}},
      {"only CR LF", "\r\n", {{Outcome::ok, 0, ""}, {Outcome::end, -1, ""}}},
      {"only CR", "\r", {{Outcome::ok, 0, ""}, {Outcome::end, -1, ""}}},
      {"last line without LF", "first\nlast",
       {{Outcome::ok, 0, "first"}, {Outcome::ok, 0, "last"}, {Outcome::end, -1, "last"},
        {Outcome::error, 5008, "last"}}},
      {"empty file", "", {{Outcome::end, -1, ""}, {Outcome::error, 5008, ""}}},
      {"tab", "a\tb\n", {{Outcome::ok, 0, "a\tb"}}},
      {"leading blanks", "  lead\n", {{Outcome::ok, 0, "  lead"}}},
      {"odd bytes", std::string("a\0b\xff\n", 5), {{Outcome::ok, 0, std::string("a\0b\xff", 4)}}},
  };
  // Each case twice: from a file opened by name and from the same bytes in memory.
  for (const FileCase& c : cases) {
    for (const bool from_file : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (from_file ? ", file" : ", bytes"));
      kestrin::LineReader bytes(c.content);
      kestrin::LineReader& in = from_file ? open_file(c.content) : bytes;
      for (size_t i = 0; i < c.reads.size(); ++i) {
        SCOPED_TRACE("read " + std::to_string(i + 1));
        const Read& r = c.reads[i];
        int32_t status = 0;
        Outcome got = in.read_line(50, kestrin::handle_status, &status);
        EXPECT_STREQ(outcome_name(got), outcome_name(r.outcome));
        EXPECT_EQ(status, r.status);
        EXPECT_EQ(std::string(in.line()), pad(r.line));
      }
    }
  }
}

// A reader reads only its own bytes: two at once do not disturb each other,
// and a new one starts with a blank line.
TEST(LineReader, ReadersAreIndependent) {
  kestrin::LineReader a("a1\na2\n"), b("b1\n");
  EXPECT_EQ(std::string(a.line()), pad(""));
  ASSERT_EQ(a.read_line(50, kestrin::handle_none), Outcome::ok);
  ASSERT_EQ(b.read_line(50, kestrin::handle_none), Outcome::ok);
  EXPECT_FALSE(a.at_file_end());
  EXPECT_TRUE(b.at_file_end());
  ASSERT_EQ(a.read_line(50, kestrin::handle_none), Outcome::ok);
  EXPECT_EQ(std::string(a.line()), pad("a2"));
  EXPECT_EQ(std::string(b.line()), pad("b1"));
  uint64_t dev = 0, ino = 0;
  EXPECT_FALSE(a.file_id(dev, ino)) << "bytes in memory are no open file";
}

// Line ends that straddle the refill of the read buffer.
TEST_F(LineReadTest, LineEndsAcrossBufferRefills) {
  for (const char* end : {"\r\n", "\r", "\n"}) {
    for (int at = 8180; at <= 8200; ++at) {
      SCOPED_TRACE("line end \"" + std::string(end[0] == '\r' ? "CR" : "LF") +
                   (std::strlen(end) == 2 ? " LF" : "") + "\" near offset " + std::to_string(at));
      // A first line that pushes a line end of the body to offset `at`, then
      // body lines of 8 data bytes.
      const size_t body = 8 + std::strlen(end);
      size_t first = 0;
      while ((first + std::strlen(end) + 8) % body != static_cast<size_t>(at) % body) ++first;
      std::string content = std::string(first, 'p') + end;
      std::vector<std::string> want = {std::string(first, 'p').substr(0, 80)};
      for (int i = 0; content.size() < 9000; ++i) {
        std::string data = "ab" + std::to_string(100000 + i);
        content += data + end;
        want.push_back(data);
      }
      kestrin::LineReader& in = open_file(content);
      for (size_t i = 0; i < want.size(); ++i) {
        if (in.read_line(50, kestrin::handle_end) != Outcome::ok) {
          ADD_FAILURE() << "end after " << i << " lines of " << want.size();
          break;
        }
        if (std::string(in.line()) != pad(want[i])) {
          ADD_FAILURE() << "line " << i + 1 << ": got \"" << in.line() << "\", want \"" << want[i]
                        << "\"";
          break;
        }
      }
      EXPECT_EQ(in.read_line(50, kestrin::handle_end), Outcome::end);
    }
  }
}

TEST_F(LineReadTest, UnhandledEndNamesTheFile) {
  kestrin::LineReader& in = open_file("only\n");
  ASSERT_EQ(in.read_line(79, kestrin::handle_none), Outcome::ok);
  std::string err = fatal_report_of([&] { in.read_line(79, kestrin::handle_none); });
  EXPECT_EQ(err, "At line " + std::to_string(79) + " of file kestrin (unit = 15, file = '" + path_ +
                     "')\nOstrel runtime error: End of file\n");
  EXPECT_EQ(std::string(in.line()), pad("only"));
}

TEST_F(LineReadTest, UnhandledReadPastEnd) {
  kestrin::LineReader& in = open_file("");
  ASSERT_EQ(in.read_line(50, kestrin::handle_end), Outcome::end);
  std::string err = fatal_report_of([&] { in.read_line(51, kestrin::handle_end); });
  EXPECT_EQ(err, "At line 51 of file kestrin (unit = 15, file = '" + path_ +
                     "')\nOstrel runtime error: Read past ENDFILE record\n");
}

// The name's trailing blanks are not part of it.
TEST_F(LineReadTest, NameWithTrailingBlanks) {
  std::string path = make_file("Mg 0 0 0\n");
  kestrin::LineReader in;
  in.open_file(pad(path), 36);
  ASSERT_EQ(in.read_line(50, kestrin::handle_none), Outcome::ok);
  EXPECT_EQ(std::string(in.line()), pad("Mg 0 0 0"));
}

TEST_F(LineReadTest, MissingFileIsFatalAndNotCreated) {
  std::string path = dir_ + "/absent.coord";
  kestrin::LineReader in;
  std::string err = fatal_report_of([&] { in.open_file(pad(path), 36); });
  EXPECT_EQ(err, "At line 36 of file kestrin (unit = 15, file = '')\nOstrel runtime error: File '" + path +
                     "' does not exist\n");
  struct stat st;
  EXPECT_NE(stat(path.c_str(), &st), 0) << "the open created the file";
}

TEST_F(LineReadTest, DirectoryIsFatal) {
  kestrin::LineReader in;
  std::string err = fatal_report_of([&] { in.open_file(pad(dir_), 36); });
  EXPECT_EQ(err, "At line 36 of file kestrin (unit = 15, file = '')\nOstrel runtime error: '" + dir_ +
                     "' is a directory\n");
}

TEST_F(LineReadTest, AllBlankName) {
  kestrin::LineReader in;
  std::string err = fatal_report_of([&] { in.open_file(std::string(80, ' '), 36); });
  EXPECT_EQ(err, "At line 36 of file kestrin (unit = 15, file = '')\nOstrel runtime error: File '' does not exist\n");
}

// ---------------------------------------------------------------------------
// Arguments

TEST(Arguments, FetchArgument) {
  std::string long_arg(100, 'a');
  long_arg[79] = 'Z';
  long_arg[80] = 'Q';
  std::string prog = "kestrin", first = "a b.coord", second = "8";
  std::vector<char*> argv = {prog.data(), first.data(), second.data(), long_arg.data(), nullptr};

  struct ArgCase {
    int k, width;
    std::string want;
  };
  const std::vector<ArgCase> cases = {
      {0, 80, pad("kestrin")},
      {1, 80, pad("a b.coord")},
      {2, 80, pad("8")},
      {3, 80, long_arg.substr(0, 80)},
      {4, 80, std::string(80, ' ')},
      {50, 80, std::string(80, ' ')},
      {-1, 80, std::string(80, ' ')},
      {1, 3, "a b"},
      {2, 3, "8  "},
  };
  for (const ArgCase& c : cases) {
    SCOPED_TRACE("argument " + std::to_string(c.k) + " width " + std::to_string(c.width));
    EXPECT_EQ(kestrin::fetch_argument(4, argv.data(), c.k, c.width), c.want);
  }
}

TEST(Arguments, NoArguments) {
  std::string prog = "kestrin";
  std::vector<char*> argv = {prog.data(), nullptr};
  EXPECT_EQ(kestrin::fetch_argument(1, argv.data(), 1, 80), std::string(80, ' '));
  EXPECT_EQ(kestrin::fetch_argument(1, argv.data(), 2, 80), std::string(80, ' '));
}

// ---------------------------------------------------------------------------
// Comparison and search

TEST(TextsEqual, Cases) {
  struct EqCase {
    std::string a, b;
    bool want;
  };
  const std::string coor_line = pad("$coor   some comment");
  const std::vector<EqCase> cases = {
      {"$coor", coor_line.substr(0, 5), true},
      {"$coor", pad("$COOR").substr(0, 5), false},
      {"ab", "ab   ", true},
      {"ab   ", "ab", true},
      {"ab", "ab", true},
      {"", "", true},
      {"", "    ", true},
      {"ab", "abc", false},
      {"abc", "ab", false},
      {"ab", "ab\t", false},
      {"ab", std::string("ab\0", 3), false},
      {" ab", "ab", false},
      {"Mg", "mg", false},
      {"\xC3\xA9", "\xC3\xA9 ", true},
      {"\xC3\xA9", "\xC3\xA8", false},
  };
  for (const EqCase& c : cases) {
    SCOPED_TRACE("\"" + c.a + "\" vs \"" + c.b + "\"");
    EXPECT_EQ(kestrin::texts_equal(c.a, c.b), c.want);
  }
}

}  // namespace
