// The command-line conventions of the companion programs, in one parser:
//  - `-h`/`--help` and `--version` anywhere an option may stand before `--`
//    ask for the help or the version; they win over every other usage error;
//  - an option's value as `--opt=value` or `--opt value` (a one-letter alias
//    also as `-o value` or `-ovalue`);
//  - `--` ends the options; `-` is an operand (standard input or output).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::cli {

struct OptionSpec {
  std::string_view name;       // "--output"
  bool takes_value = false;
  std::string_view alias = {};  // "-o", or a second long name ("--center")
};

struct Parsed {
  struct Given {
    std::string name;  // the option's own name, whichever spelling was used
    std::string value;
  };
  std::vector<Given> options;         // in command-line order
  std::vector<std::string> operands;  // in order
  bool help = false, version = false;
};

// Parses the arguments after the program name against the specs. Throws a
// usage error (cli::Error, status 2) for an unknown option, a missing value,
// a value given to an option that takes none, or an empty operand (every
// operand names a file), unless help or version was asked for.
Parsed parse(const std::vector<std::string>& args, std::span<const OptionSpec> specs);

// Writes the help (first) or "program version" to standard output when the
// command line asked for either; true when it did and the program is done.
bool answered(bool help, bool version, std::string_view program, std::string_view usage,
              std::string_view version_number);

// The value of a distance option in Angstrom: a finite number, above zero
// (or zero too when `zero_ok`). Throws a usage error in the programs' one
// wording: "NAME: a positive distance in Angstrom, got 'VALUE'".
double distance_option(const std::string& name, const std::string& value, bool zero_ok = false);

// An input's or output's name in messages: "standard input" for "-".
std::string shown_input(const std::string& path);

}  // namespace kestrin::cli
