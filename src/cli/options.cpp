#include "cli/options.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>

#include "cli/error.h"

namespace kestrin::cli {

namespace {

const OptionSpec* find(std::span<const OptionSpec> specs, std::string_view name) {
  for (const OptionSpec& s : specs) {
    if (s.name == name || (!s.alias.empty() && s.alias == name)) return &s;
  }
  return nullptr;
}

}  // namespace

Parsed parse(const std::vector<std::string>& args, std::span<const OptionSpec> specs) {
  Parsed p;
  // The first usage error, held until the whole line is read: help and
  // version win over it.
  std::optional<std::string> fault;
  auto fail = [&](const std::string& m) {
    if (!fault) fault = m;
  };
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options_end || a == "-" || a.empty() || a[0] != '-') {
      // Every operand of these programs names a file.
      if (a.empty()) fail("an empty file name");
      p.operands.push_back(a);
      continue;
    }
    if (a == "--") {
      options_end = true;
      continue;
    }
    std::string name = a, value;
    bool inline_value = false;
    if (a.rfind("--", 0) == 0) {
      if (const std::size_t eq = a.find('='); eq != std::string::npos) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
        inline_value = true;
      }
    } else if (a.size() > 2) {
      // A one-letter alias with its value attached: -ofile.
      name = a.substr(0, 2);
      value = a.substr(2);
      inline_value = true;
      const OptionSpec* s = find(specs, name);
      if (!s || !s->takes_value) {
        fail("unknown option '" + a + "'");
        continue;
      }
    }
    if (name == "--help" || name == "-h" || name == "--version") {
      if (inline_value) {
        fail(name + " takes no value");
        continue;
      }
      (name == "--version" ? p.version : p.help) = true;
      continue;
    }
    const OptionSpec* s = find(specs, name);
    if (!s) {
      fail("unknown option '" + a + "'");
      continue;
    }
    if (!s->takes_value) {
      if (inline_value) fail(name + " takes no value");
      else p.options.push_back({std::string(s->name), {}});
      continue;
    }
    if (!inline_value) {
      if (i + 1 >= args.size()) {
        fail("option '" + name + "' needs a value");
        continue;
      }
      value = args[++i];
    }
    p.options.push_back({std::string(s->name), value});
  }
  if (fault && !p.help && !p.version) throw usage_error(*fault);
  return p;
}

bool answered(bool help, bool version, std::string_view program, std::string_view usage,
              std::string_view version_number) {
  if (help) {
    std::cout << usage << std::flush;
  } else if (version) {
    std::cout << program << ' ' << version_number << '\n' << std::flush;
  }
  return help || version;
}

std::string shown_input(const std::string& path) { return path == "-" ? "standard input" : path; }

double distance_option(const std::string& name, const std::string& value, bool zero_ok) {
  double x = 0.0;
  const auto r = std::from_chars(value.data(), value.data() + value.size(), x);
  if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size() || !std::isfinite(x) || x < 0 ||
      (!zero_ok && x == 0))
    throw usage_error(name + ": a " + (zero_ok ? "non-negative" : "positive") + " distance in Angstrom, got '" + value +
                      "'");
  return x;
}

}  // namespace kestrin::cli
