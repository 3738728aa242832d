// The companion programs' command-line conventions, as a table of command
// lines and what each must give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/error.h"
#include "cli/options.h"

namespace kestrin {
namespace {

const cli::OptionSpec specs[] = {
    {"--output", true, "-o"},
    {"--centre", true, "--center"},
    {"--check", false},
};

struct Case {
  const char* name;
  std::vector<std::string> args;
  // What the parse gives, written as "name=value" per option, "<operand>"
  // per operand, "help", "version"; or "usage: message" for a usage error.
  std::vector<std::string> want;
};

std::vector<std::string> outcome(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  try {
    const cli::Parsed p = cli::parse(args, specs);
    for (const auto& g : p.options) out.push_back(g.name + "=" + g.value);
    for (const auto& o : p.operands) out.push_back("<" + o + ">");
    if (p.help) out.push_back("help");
    if (p.version) out.push_back("version");
  } catch (const cli::Error& e) {
    out.push_back((e.status == cli::status_usage ? "usage: " : "input: ") + std::string(e.what()));
  }
  return out;
}

const Case cases[] = {
    {"value after =", {"--output=a.coord", "x.cif"}, {"--output=a.coord", "<x.cif>"}},
    {"value as the next argument", {"--output", "a.coord", "x.cif"}, {"--output=a.coord", "<x.cif>"}},
    {"one-letter alias, both forms", {"-o", "a", "-ob"}, {"--output=a", "--output=b"}},
    {"second long name", {"--center=Ti"}, {"--centre=Ti"}},
    {"flag", {"--check", "-"}, {"--check=", "<->"}},
    {"-- ends the options", {"--", "--check", "-o"}, {"<--check>", "<-o>"}},
    {"help anywhere", {"x.cif", "--check", "-h"}, {"--check=", "<x.cif>", "help"}},
    {"help wins over an unknown option", {"--bogus", "--help"}, {"help"}},
    {"version wins over a missing value", {"--version", "--output"}, {"version"}},
    {"help after -- is an operand", {"--", "--help"}, {"<--help>"}},
    {"a value that looks like help is the value", {"-o", "--help"}, {"--output=--help"}},
    {"unknown option", {"--bogus"}, {"usage: unknown option '--bogus'"}},
    {"unknown one-letter option with a value", {"-xvalue"}, {"usage: unknown option '-xvalue'"}},
    {"missing value", {"x.cif", "--output"}, {"usage: option '--output' needs a value"}},
    {"value given to a flag", {"--check=yes"}, {"usage: --check takes no value"}},
    {"value given to help", {"--help=1"}, {"usage: --help takes no value"}},
    {"empty operand", {"--check", ""}, {"usage: an empty file name"}},
    {"empty operand after --", {"--", ""}, {"usage: an empty file name"}},
};

TEST(CliOptions, EachCommandLineGivesItsOutcome) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome(c.args), c.want);
  }
}

TEST(CliOptions, StandardInputIsNamedSo) {
  EXPECT_EQ(cli::shown_input("-"), "standard input");
  EXPECT_EQ(cli::shown_input("cell.cif"), "cell.cif");
}

TEST(CliError, OneLineNamingTheFileAndForUsageAPointerToHelp) {
  EXPECT_EQ(cli::error_text("kestrin-x", cli::Error("a.cif", "no cell")), "kestrin-x: a.cif: no cell\n");
  EXPECT_EQ(cli::error_text("kestrin-x", cli::usage_error("no input file")),
            "kestrin-x: no input file\nTry 'kestrin-x --help' for more information.\n");
  EXPECT_EQ(cli::run("kestrin-x", [] { return 0; }), 0);
  EXPECT_EQ(cli::run("kestrin-x", []() -> int { throw cli::Error("f", "bad", cli::status_input); }), 1);
  EXPECT_EQ(cli::run("kestrin-x", []() -> int { throw cli::usage_error("bad"); }), 2);
}

// A name or a value quoted back keeps the message on its line.
TEST(CliError, ControlCharactersAreEscaped) {
  EXPECT_EQ(cli::error_text("kestrin-x", cli::Error("a\nb.cif", "got 'x\ty\r\x01\x7f'")),
            "kestrin-x: a\\nb.cif: got 'x\\ty\\r\\x01\\x7f'\n");
  EXPECT_EQ(cli::escaped("Zn\xc3\xa9 ok"), "Zn\xc3\xa9 ok");  // UTF-8 stays as it is
}

}  // namespace
}  // namespace kestrin
