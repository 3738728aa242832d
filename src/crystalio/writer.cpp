#include "crystalio/writer.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "structure/charge_block.h"
#include "structure/structure.h"

namespace kestrin::crystalio {

namespace {

// kestrin reads 80 columns of every line.
constexpr std::size_t line_columns = 80;

constexpr std::string_view charge_title = "kestrin-import charges Hirshfeld (charge block read by kestrin)";
static_assert(charge_title.find(charge_block::keyword) == charge_block::title_first - 1);
// A charge line: the ion's number and symbol fill columns 1-10, blanks reach
// the charge field.
constexpr int charge_lead = 10;
constexpr int charge_width = charge_block::charge_last - charge_block::charge_first + 1;

void comment(std::string& out, const std::string& text) {
  std::string l = "# " + text;
  if (l.size() > line_columns) l.resize(line_columns);
  out += l + '\n';
}

std::string fmt(const char* f, double a, double b = 0, double c = 0, double d = 0, double e = 0, double g = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, f, a, b, c, d, e, g);
  return buf;
}

double norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

double angle(const double u[3], const double v[3]) {
  const double c = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (norm(u) * norm(v));
  return std::acos(std::fmax(-1.0, std::fmin(1.0, c))) * 180.0 / M_PI;
}

void position_line(std::string& out, const char* lead, const double x[3]) {
  char buf[128];
  // Widths 25 hold any %.17g value; 2 + 3 x 26 = 80 columns.
  std::snprintf(buf, sizeof buf, "%-2s %25.*g %25.*g %25.*g\n", lead, round_trip_digits, x[0], round_trip_digits,
                x[1], round_trip_digits, x[2]);
  out += buf;
}

}  // namespace

std::string formula(const Crystal& c) {
  std::vector<std::pair<std::string, int>> n;
  for (const Ion& ion : c.ions) {
    bool found = false;
    for (auto& [el, k] : n) {
      if (el == ion.el) {
        ++k;
        found = true;
      }
    }
    if (!found) n.emplace_back(ion.el, 1);
  }
  std::string f;
  for (const auto& [el, k] : n) f += (f.empty() ? "" : " ") + el + std::to_string(k);
  return f;
}

std::string format_kestrin(const Crystal& c, const Header& h, const std::vector<double>& q) {
  std::string out;
  comment(out, "kestrin structure file written by kestrin-import");
  comment(out, "source: " + h.source);
  comment(out, "format: " + c.format);
  for (const std::string& n : c.notes) comment(out, n);
  for (const std::string& w : c.warnings) comment(out, w);
  comment(out, "formula: " + formula(c));
  if (!c.spacegroup.empty()) comment(out, "space group: " + c.spacegroup + ", from the " + c.symmetry);
  if (c.format == "CIF") comment(out, "images merged as duplicates: " + std::to_string(c.merged));
  if (c.cluster) {
    comment(out, "no cell: kestrin places the ions in a periodic cube of edge 100 Bohr");
  } else {
    const double a = norm(c.cell[0].data()) * bohr_to_angstrom, b = norm(c.cell[1].data()) * bohr_to_angstrom,
                 cc = norm(c.cell[2].data()) * bohr_to_angstrom;
    comment(out, fmt("cell lengths (Angstrom): a %.6f, b %.6f, c %.6f", a, b, cc));
    comment(out, fmt("cell angles (degrees): alpha %.4f, beta %.4f, gamma %.4f", angle(c.cell[1].data(), c.cell[2].data()),
                     angle(c.cell[0].data(), c.cell[2].data()), angle(c.cell[0].data(), c.cell[1].data())));
  }
  comment(out, "ions: " + std::to_string(c.ions.size()));
  comment(out, "centre: " + h.centre);
  comment(out, "charges: " + h.charges);
  if (!c.cluster) {
    out += "$cell\n";
    for (int i = 0; i < 3; ++i) position_line(out, "", c.cell[i].data());
  }
  out += "$coor\n";
  for (const Ion& ion : c.ions) position_line(out, ion.el.c_str(), ion.xyz.data());
  out += "$end\n";
  if (!q.empty()) {
    out += std::string(charge_title) + '\n';
    out += "   ion  element                        charge\n";
    for (std::size_t i = 0; i < q.size(); ++i) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "%6zu  %-2s%*s%*.5f\n", i + 1, c.ions[i].el.c_str(),
                    charge_block::charge_first - 1 - charge_lead, "", charge_width, q[i]);
      out += buf;
    }
  }
  return out;
}

}  // namespace kestrin::crystalio
