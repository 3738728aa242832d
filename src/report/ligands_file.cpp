#include "report/ligands_file.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>

#include "cli/error.h"
#include "fileio/huge_pages.h"
#include "report/layout.h"
#include "shell/order_rules.h"
#include "structure/units.h"

namespace kestrin {

namespace {

// The header kestrin writes before the centre's two-character symbol.
constexpr std::string_view header_head = "    1.000000      x y z                   q          radius from ";
constexpr std::string_view feff_zero = "   0";  // the feff line's fourth field, the same on every line
constexpr std::string_view centre_tail = "        0.0000000000        0.0000000000        0.0000000000";
// Where each field stands comes from the report's own layout.
namespace charge = layout::charge;
namespace coord = layout::coord;
namespace feff = layout::feff;
const std::size_t charge_width = layout::width(charge::line), coord_width = layout::width(coord::line),
                  feff_width = layout::width(feff::line), centre_width = layout::width(coord::centre);

std::string_view at_field(std::string_view line, layout::Field f) { return line.substr(f.col, f.width); }
// The columns between two fields (blanks in every line kestrin writes).
std::string_view between(std::string_view line, layout::Field a, layout::Field b) {
  return line.substr(a.end(), b.col - a.end());
}
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Every double kestrin prints is its exact value correctly rounded; our own
// products and sums for the cross-checks round a few times more.
constexpr double check_slack = 1e-14;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

enum class Field { ok, stars, bad };

// Powers of ten that are exact doubles, for the decimals of a field.
constexpr double exact_pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
// Up to this many digits the digits as an integer are an exact double (below
// 2^53), and one division by an exact power of ten rounds correctly.
constexpr int exact_digits = 15;
// The widest field, f20.10, holds at most 19 digits: below 2^64.
constexpr int max_digits = 19;

// A right-aligned fixed-point field with exactly `decimals` digits after the
// point (so the point sits at a fixed column), or a field of asterisks (the
// value did not fit).
Field fixed(std::string_view f, int decimals, double& v, Decimal* dec = nullptr) {
  const std::size_t w = f.size(), dot = w - static_cast<std::size_t>(decimals) - 1;
  if (f[dot] != '.')
    return f.find_first_not_of('*') == std::string_view::npos ? Field::stars : Field::bad;
  std::size_t i = 0;
  while (i < dot && f[i] == ' ') ++i;
  const std::size_t start = i;
  const bool neg = i < dot && f[i] == '-';
  if (neg) ++i;
  if (w - i - 1 > static_cast<std::size_t>(max_digits)) return Field::bad;
  uint64_t m = 0;
  for (; i < w; ++i) {
    if (i == dot) continue;
    const unsigned c = static_cast<unsigned char>(f[i]) - unsigned{'0'};
    if (c > 9) return Field::bad;
    m = m * 10 + c;
  }
  const int digits = static_cast<int>(w - start - 1) - (neg ? 1 : 0);
  if (dec) *dec = {m, neg, decimals};
  if (digits <= exact_digits) {
    v = static_cast<double>(m) / exact_pow10[decimals];
    if (neg) v = -v;
    return Field::ok;
  }
  const auto r = std::from_chars(f.data() + start, f.data() + w, v);
  return r.ec == std::errc() && r.ptr == f.data() + w ? Field::ok : Field::bad;
}

bool integer(std::string_view f, int& v) {
  const std::size_t s = f.find_first_not_of(' ');
  if (s == std::string_view::npos) return false;
  f.remove_prefix(s);
  const auto r = std::from_chars(f.data(), f.data() + f.size(), v);
  return r.ec == std::errc() && r.ptr == f.data() + f.size();
}

std::string trim(std::string_view el) {
  while (!el.empty() && el.back() == ' ') el.remove_suffix(1);
  return std::string(el);
}

class Lines {
 public:
  explicit Lines(std::string_view t) : text_(t) {}
  // The next line without its LF, or its CR LF (a copy that passed through
  // another system); false at the end of the text.
  bool next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const std::size_t e = text_.find('\n', pos_);
    if (e == std::string_view::npos) {
      unterminated_ = true;
      line = text_.substr(pos_);
      pos_ = text_.size();
    } else {
      line = text_.substr(pos_, e - pos_);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      pos_ = e + 1;
    }
    ++number_;
    return true;
  }
  std::size_t number() const { return number_; }
  bool unterminated() const { return unterminated_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0, number_ = 0;
  bool unterminated_ = false;
};

// What a ligand's point-charge and $coordinates lines said that the feff
// line is checked against.
struct Pending {
  std::string_view pc_pos;  // the point-charge line's three position fields
  std::string_view el;      // its symbol field, both characters
  double dist_pc = 0.0, dist_bohr = 0.0;
  Decimal dist_pc_d, dist_bohr_d;
  Field fdp = Field::bad, fdb = Field::bad;
};

std::string at(std::size_t line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }
std::string ligand(std::size_t k) { return "ligand " + std::to_string(k + 1); }

// Agreement of two printed roundings of one value, each within half a unit
// of its last printed digit (`ha`, `hb`, in the unit of both).
bool agree(double a, double ha, double b, double hb) {
  return std::fabs(a - b) <= ha + hb + check_slack * std::fabs(a);
}

// Half a unit in the last place of the fields: six decimals of Angstrom,
// ten and two of Bohr, three of Angstrom.
constexpr double half_ang6 = 0.5e-6, half_bohr10 = 0.5e-10, half_bohr2 = 0.5e-2, half_ang3 = 0.5e-3;

// The distance from the most precise block: six decimals of Angstrom
// (feff), then three, then two of Bohr; then the checks that tie it to the
// other blocks and to the position.
std::string merge_distance(std::size_t k, const Pending& r, Field fdf, double dist_feff, const Decimal& dist_feff_d,
                           Site& e) {
  if (fdf == Field::ok) {
    e.dist = dist_feff;
    e.dist_printed = dist_feff_d;
  } else if (r.fdp == Field::ok) {
    e.dist = r.dist_pc;
    e.dist_printed = r.dist_pc_d;
  } else if (r.fdb == Field::ok) {
    e.dist = bohr_to_angstrom * r.dist_bohr;
    e.dist_printed = rescale(r.dist_bohr_d, bohr_to_angstrom_num, bohr_to_angstrom_den, r.dist_bohr_d.decimals + 6);
  } else {
    e.dist = nan;
  }
  if ((fdf == Field::ok && r.fdp == Field::ok && !agree(r.dist_pc, half_ang3, dist_feff, half_ang6)) ||
      (fdf == Field::ok && r.fdb == Field::ok &&
       !agree(dist_feff, half_ang6, bohr_to_angstrom * r.dist_bohr, bohr_to_angstrom * half_bohr2)))
    return ligand(k) + ": its distance differs between blocks";
  if (!std::isnan(e.dist)) {
    // The printed distance is the geometric one plus a tie-break increment
    // of at most the one of the letter Z.
    const double geo =
        bohr_to_angstrom * std::sqrt(e.bohr[0] * e.bohr[0] + e.bohr[1] * e.bohr[1] + e.bohr[2] * e.bohr[2]);
    const double tol = bohr_to_angstrom * (half_bohr2 + half_bohr10) + half_ang6 + check_slack * geo;
    static const double tie = bohr_to_angstrom * tie_increment("Z ");
    if (e.dist < geo - tol || e.dist > geo + tie + tol) return ligand(k) + ": its distance does not match its position";
  }
  return {};
}


// The blocks in turn: each takes its lines from `in` and returns an empty
// string, or what is wrong.
struct Reader {
  Lines in;
  Cluster& out;
  std::vector<Pending> pend;
  std::string_view centre2;  // the centre's symbol, both columns
  std::string_view line;

  std::string header() {
    if (!in.next(line)) return "empty file, not a kestrin ligands.dat";
    if (line.size() != header_head.size() + 2 || line.substr(0, header_head.size()) != header_head)
      return at(1, "not the header of a kestrin ligands.dat");
    centre2 = line.substr(header_head.size());
    out.sites.push_back(centre_site(trim(centre2), nan));
    return {};
  }

  // The Angstrom positions stand until the $coordinates block gives more digits.
  std::string charges() {
    for (;;) {
      if (!in.next(line)) {
        if (in.number() == 1)
          return "holds only its header: the run that wrote it stopped before the ligands (more than 50000?)";
        return "truncated in the point-charge block";
      }
      if (line == "End") return {};
      const std::size_t n = in.number();
      if (line.size() != charge_width || !blank(between(line, charge::q, charge::el)))
        return at(n, "not a point-charge line");
      Pending r;
      Site e;
      const layout::Field pos[3] = {charge::x, charge::y, charge::z};
      for (int i = 0; i < 3; ++i) {
        double v = 0.0;
        const Field f = fixed(at_field(line, pos[i]), pos[i].decimals, v, &e.printed[i]);
        if (f == Field::bad) return at(n, "not a point-charge line");
        e.in_bohr[i] = false;
        e.half[i] = f == Field::ok ? half_ang6 / bohr_to_angstrom : nan;
        e.bohr[i] = f == Field::ok ? v / bohr_to_angstrom : nan;
      }
      r.pc_pos = line.substr(charge::x.col, charge::z.end() - charge::x.col);
      const Field fq = fixed(at_field(line, charge::q), charge::q.decimals, e.q);
      r.fdp = fixed(at_field(line, charge::dist), charge::dist.decimals, r.dist_pc, &r.dist_pc_d);
      int rank = 0;
      if (fq == Field::bad || r.fdp == Field::bad || !integer(at_field(line, charge::rank), rank))
        return at(n, "not a point-charge line");
      if (fq == Field::stars) e.q = nan;
      if (rank != static_cast<int>(pend.size()) + 1) return at(n, "rank " + std::to_string(rank) + " out of order");
      r.el = at_field(line, charge::el);
      e.el = trim(r.el);
      pend.push_back(r);
      out.sites.push_back(std::move(e));
    }
  }

  std::string coordinates() {
    static const char* axis[3] = {"x", "y", "z"};
    const std::size_t count = pend.size();
    if (!in.next(line)) return "truncated after the point-charge block";
    if (line != "$coordinates") return at(in.number(), "expected $coordinates");
    if (!in.next(line)) return "truncated in the $coordinates block";
    if (line.size() != centre_width || at_field(line, coord::el) != centre2 || !blank(between(line, coord::el, coord::x)) ||
        line.substr(coord::x.col) != centre_tail)
      return at(in.number(), "not the centre line of the $coordinates block");
    for (std::size_t k = 0;; ++k) {
      if (!in.next(line)) return "truncated in the $coordinates block";
      const std::size_t n = in.number();
      if (line == "$end") {
        if (k != count)
          return at(n, "the $coordinates block holds " + std::to_string(k) + " ligands, the point-charge block " +
                           std::to_string(count));
        return {};
      }
      if (k == count)
        return at(n, "the $coordinates block holds more ligands than the point-charge block (" +
                         std::to_string(count) + ")");
      if (line.size() != coord_width || !blank(between(line, coord::el, coord::x)))
        return at(n, "not a $coordinates line");
      Site& e = out.sites[k + 1];
      Pending& r = pend[k];
      const layout::Field pos[3] = {coord::x, coord::y, coord::z};
      for (int i = 0; i < 3; ++i) {
        double v = 0.0;
        Decimal d;
        const Field f = fixed(at_field(line, pos[i]), pos[i].decimals, v, &d);
        if (f == Field::bad) return at(n, "not a $coordinates line");
        if (f == Field::stars) {
          if (std::isnan(e.bohr[i])) return at(n, ligand(k) + ": its " + axis[i] + " is too wide for every block");
          continue;
        }
        // The Bohr block has ten decimals against the Angstrom blocks' six.
        if (!std::isnan(e.bohr[i]) && !agree(bohr_to_angstrom * e.bohr[i], half_ang6, bohr_to_angstrom * v,
                                             bohr_to_angstrom * half_bohr10))
          return at(n, ligand(k) + ": its " + axis[i] + " differs between the point-charge and $coordinates blocks");
        e.bohr[i] = v;
        e.half[i] = half_bohr10;
        e.printed[i] = d;
        e.in_bohr[i] = true;
      }
      r.fdb = fixed(at_field(line, coord::dist), coord::dist.decimals, r.dist_bohr, &r.dist_bohr_d);
      if (r.fdb == Field::bad) return at(n, "not a $coordinates line");
      if (at_field(line, coord::el) != r.el) return at(n, ligand(k) + " has another symbol than in the point-charge block");
    }
  }

  std::string feff_block() {
    if (!in.next(line)) return "truncated after the $coordinates block";
    if (line != "feff input") return at(in.number(), "expected feff input");
    for (std::size_t k = 0; k < pend.size(); ++k) {
      if (!in.next(line)) return "truncated in the feff block";
      const std::size_t n = in.number();
      if (line.size() != feff_width || at_field(line, feff::zero) != feff_zero) return at(n, "not a feff line");
      // The same fields as the point-charge block's, from the same doubles.
      if (line.substr(feff::x.col, feff::z.end() - feff::x.col) != pend[k].pc_pos)
        return at(n, ligand(k) + " lies elsewhere than in the point-charge block");
      double dist = 0.0;
      Decimal dist_d;
      const Field fdf = fixed(at_field(line, feff::dist), feff::dist.decimals, dist, &dist_d);
      Site& e = out.sites[k + 1];
      if (fdf == Field::bad || !integer(at_field(line, feff::ion), e.ion) || e.ion < 1) return at(n, "not a feff line");
      if (at_field(line, feff::el) != pend[k].el)
        return at(n, ligand(k) + " has another symbol than in the point-charge block");
      if (const std::string err = merge_distance(k, pend[k], fdf, dist, dist_d, e); !err.empty()) return at(n, err);
    }
    if (in.unterminated()) return "truncated: the last line has no end";
    if (in.next(line)) return at(in.number(), "text after the feff block");
    return {};
  }
};

}  // namespace

void read_ligands(std::string_view text, Cluster& out) {
  out = {};
  Reader r{Lines(text), out, {}, {}, {}};
  // Each ligand takes three lines of about 200 bytes: room for all at once.
  r.pend.reserve(text.size() / (charge_width + coord_width + feff_width) + 1);
  out.sites.reserve(r.pend.capacity() + 1);
  prefer_huge_pages(r.pend.data(), r.pend.capacity() * sizeof(Pending));
  prefer_huge_pages(out.sites.data(), out.sites.capacity() * sizeof(Site));
  for (std::string (Reader::*block)() : {&Reader::header, &Reader::charges, &Reader::coordinates, &Reader::feff_block}) {
    if (std::string e = (r.*block)(); !e.empty()) throw cli::Error({}, e);
  }
}

}  // namespace kestrin
