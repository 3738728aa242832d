#include "embed/embedding_xyz.h"

#include <charconv>

#include "cli/error.h"
#include "codes/formats.h"
#include "textio/number_text.h"

namespace kestrin::embed {

namespace {

constexpr int coord_width = 20, charge_width = 24, dist_width = 18;
// The zones as embedding.xyz names them, in Zone's order.
constexpr const char* zone_names[] = {"qm", "boundary", "fixed", "fitted"};
constexpr std::size_t fields = 7;  // species, x, y, z, charge, zone, distance

std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t s = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > s) out.push_back(line.substr(s, i - s));
  }
  return out;
}

double number(std::string_view t, long line) {
  double x = 0.0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), x);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size())
    throw cli::Error("embedding.xyz", "line " + std::to_string(line) + ": '" + std::string(t) + "' is not a number");
  return x;
}

}  // namespace

const char* zone_name(Zone z) { return zone_names[static_cast<int>(z)]; }

std::string embedding_xyz(const Array& a, const Zones& z, const std::vector<double>& q) {
  std::string out = std::to_string(a.pos.size());
  out += "\nProperties=species:S:1:pos:R:3:charge:R:1:zone:S:1:distance:R:1 pbc=\"F F F\" centre=";
  out += a.cluster.centre();
  out += " units=Angstrom\n";
  for (std::size_t k = 0; k < a.pos.size(); ++k) {
    const Site& e = a.cluster.sites[k];
    put_symbol(out, e.el);
    for (int c = 0; c < 3; ++c) {
      out += ' ';
      put_decimal(out, e.printed[c], coord_width);
    }
    out += ' ';
    put_shortest(out, q[k], charge_width);
    out += ' ';
    out += zone_name(z.of[k]);
    out += ' ';
    put_fixed(out, a.dist[k], 12, dist_width);
    out += '\n';
  }
  return out;
}

ReadBack read_embedding_xyz(std::string_view text) {
  ReadBack r;
  long line = 0;
  std::size_t at = 0;
  auto next = [&](std::string_view& l) {
    if (at >= text.size()) return false;
    std::size_t e = text.find('\n', at);
    if (e == std::string_view::npos) e = text.size();
    l = text.substr(at, e - at);
    at = e + 1;
    ++line;
    return true;
  };
  std::string_view l;
  if (!next(l) || !next(l)) throw cli::Error("embedding.xyz", "no header");
  while (next(l)) {
    const auto f = split(l);
    if (f.empty()) continue;
    if (f.size() != fields) throw cli::Error("embedding.xyz", "line " + std::to_string(line) + ": expected 7 fields");
    r.pos.push_back({number(f[1], line), number(f[2], line), number(f[3], line)});
    r.q.push_back(number(f[4], line));
    Zone zn = Zone::zone3;
    for (int i = 0; i < 4; ++i)
      if (f[5] == zone_names[i]) zn = static_cast<Zone>(i);
    r.zone.push_back(zn);
  }
  return r;
}

}  // namespace kestrin::embed
