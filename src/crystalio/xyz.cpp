#include "crystalio/xyz.h"

#include <cctype>
#include <cmath>
#include <string>

#include "crystalio/isotope.h"
#include "crystalio/text.h"
#include "structure/elements.h"

namespace kestrin::crystalio {

namespace {

struct Columns {
  std::size_t species = 0;
  std::size_t pos = 1;
  std::size_t width = 4;  // words an ion line must hold at least
};

// The key=value pairs of an extended XYZ comment line; values may be quoted.
std::vector<std::pair<std::string, std::string>> key_values(std::string_view s) {
  std::vector<std::pair<std::string, std::string>> kv;
  std::size_t i = 0;
  auto blank = [&](std::size_t k) { return s[k] == ' ' || s[k] == '\t'; };
  while (i < s.size()) {
    while (i < s.size() && blank(i)) ++i;
    std::size_t k = i;
    while (i < s.size() && !blank(i) && s[i] != '=') ++i;
    std::string key = lower(s.substr(k, i - k));
    std::string value;
    if (i < s.size() && s[i] == '=') {
      ++i;
      if (i < s.size() && (s[i] == '"' || s[i] == '{')) {
        const char close = s[i] == '"' ? '"' : '}';
        std::size_t e = s.find(close, i + 1);
        if (e == std::string_view::npos) throw InputError("comment line: an unclosed quote after " + key + "=");
        value = s.substr(i + 1, e - i - 1);
        i = e + 1;
      } else {
        std::size_t v = i;
        while (i < s.size() && !blank(i)) ++i;
        value = s.substr(v, i - v);
      }
    }
    if (!key.empty()) kv.emplace_back(key, value);
  }
  return kv;
}

Columns properties(const std::string& list) {
  // name:type:count triples, e.g. species:S:1:pos:R:3:forces:R:3
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (true) {
    std::size_t e = list.find(':', i);
    parts.push_back(list.substr(i, e - i));
    if (e == std::string::npos) break;
    i = e + 1;
  }
  if (parts.size() % 3 != 0) throw InputError("Properties=" + list + ": not name:type:count triples");
  Columns c;
  bool have_species = false, have_pos = false;
  std::size_t col = 0;
  for (std::size_t k = 0; k < parts.size(); k += 3) {
    int n;
    if (!read_count(parts[k + 2], n) || n == 0) throw InputError("Properties=" + list + ": bad column count");
    const std::string name = lower(parts[k]);
    if (name == "species") {
      have_species = true;
      c.species = col;
    } else if (name == "pos") {
      if (n != 3) throw InputError("Properties=" + list + ": pos needs 3 columns");
      have_pos = true;
      c.pos = col;
    }
    col += static_cast<std::size_t>(n);
  }
  if (!have_species || !have_pos) throw InputError("Properties=" + list + ": no species or no pos column");
  c.width = col;
  return c;
}

// The element of `ion` from its species word; D and T are hydrogen.
void set_element(Ion& ion, std::string_view word, const std::string& where) {
  std::string s = lower(word);
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  const int z = atomic_number(s);
  if (z == 0) ion.isotope = hydrogen_isotope(s);
  if (z == 0 && ion.isotope.empty()) throw InputError(where + ": '" + std::string(word) + "' is not an element symbol");
  ion.el = std::string(z != 0 ? element_symbol(z) : hydrogen);
}

std::string line_name(std::size_t i) { return "line " + std::to_string(i + 1); }

}  // namespace

bool looks_like_xyz(const std::vector<std::string_view>& lines) {
  if (lines.size() < 2) return false;
  const std::vector<std::string_view> w = split_words(lines[0]);
  int n;
  return w.size() == 1 && read_count(w[0], n);
}

Crystal read_xyz(std::string_view text, int frame) {
  const std::vector<std::string_view> lines = split_lines(text);
  std::size_t at = 0;
  int n = 0;
  for (int f = 1;; ++f) {
    if (at >= lines.size()) {
      throw InputError("frame " + std::to_string(frame) + " asked for, but the file holds " + std::to_string(f - 1));
    }
    const std::vector<std::string_view> w = split_words(lines[at]);
    if (w.size() != 1 || !read_count(w[0], n)) {
      throw InputError(line_name(at) + ": expected the ion count, found '" + std::string(lines[at]) + "'");
    }
    if (f == frame) break;
    at += static_cast<std::size_t>(n) + 2;
  }
  if (n > max_ions) throw too_many_ions(n);
  if (at + 1 >= lines.size()) throw InputError("the file ends before the comment line of frame " + std::to_string(frame));

  Crystal c;
  Columns col;
  bool lattice = false;
  for (const auto& [key, value] : key_values(lines[at + 1])) {
    if (key == "lattice") {
      const std::vector<std::string_view> w = split_words(value);
      if (w.size() != 9) throw InputError("Lattice= needs 9 numbers, found " + std::to_string(w.size()));
      for (int k = 0; k < 9; ++k) c.cell[k / 3][k % 3] = number_or_error(w[k], "Lattice") / bohr_to_angstrom;
      lattice = true;
    } else if (key == "properties") {
      col = properties(value);
    }
  }
  if (lattice) {
    if (!(determinant(c.cell) != 0.0)) throw InputError("the Lattice vectors span no volume");
  }
  c.cluster = !lattice;
  c.format = lattice ? "extended XYZ" : "XYZ";
  if (frame > 1) c.notes.push_back("frame " + std::to_string(frame));
  at += 2;
  for (int i = 0; i < n; ++i, ++at) {
    if (at >= lines.size()) {
      throw InputError("the ion count says " + std::to_string(n) + ", but the file ends after " + std::to_string(i) +
                       " ion lines");
    }
    const std::vector<std::string_view> w = split_words(lines[at]);
    if (w.size() < col.width) throw InputError(line_name(at) + ": too few columns for an ion");
    Ion ion;
    set_element(ion, w[col.species], line_name(at));
    for (int j = 0; j < 3; ++j) ion.xyz[j] = number_or_error(w[col.pos + j], line_name(at)) / bohr_to_angstrom;
    c.ions.push_back(ion);
  }
  return c;
}

double cluster_image_gap(const Crystal& c, std::size_t centre) {
  // Images further than two boxes away are never the nearest ones for ions
  // within the box's reach of each other.
  constexpr int reach = 2;
  double best = INFINITY;
  const double* o = c.ions[centre].xyz.data();
  for (const Ion& ion : c.ions) {
    for (int i = -reach; i <= reach; ++i) {
      for (int j = -reach; j <= reach; ++j) {
        for (int k = -reach; k <= reach; ++k) {
          if (i == 0 && j == 0 && k == 0) continue;
          const double d[3] = {ion.xyz[0] + i * cluster_edge - o[0], ion.xyz[1] + j * cluster_edge - o[1],
                               ion.xyz[2] + k * cluster_edge - o[2]};
          best = std::fmin(best, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
        }
      }
    }
  }
  return best;
}

}  // namespace kestrin::crystalio
