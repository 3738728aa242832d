#include "export/ligands_file.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>

#include "shell/shell.h"

namespace kestrin {

namespace {

// The header kestrin writes before the centre's two-character symbol.
constexpr std::string_view header_head = "    1.000000      x y z                   q          radius from ";
constexpr std::string_view centre_tail = "        0.0000000000        0.0000000000        0.0000000000";
// Line widths of the three blocks: (3f12.6,f9.3,2x,a2,f9.3,i5),
// (a2,8x,3f20.10,f9.2) and (3f12.6,i4,a2,f12.6,i4).
constexpr std::size_t charge_width = 63, coord_width = 79, feff_width = 58;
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

// A right-aligned fixed-point field with exactly `decimals` digits after the
// point, or a field of asterisks (the value did not fit).
Field fixed(std::string_view f, int decimals, double& v) {
  std::size_t i = 0;
  while (i < f.size() && f[i] == ' ') ++i;
  if (i == f.size()) return Field::bad;
  if (f[i] == '*') return f.find_first_not_of('*') == std::string_view::npos ? Field::stars : Field::bad;
  const std::size_t start = i;
  const bool neg = f[i] == '-';
  if (neg) ++i;
  uint64_t m = 0;
  int digits = 0, after = -1;
  for (; i < f.size(); ++i) {
    const char c = f[i];
    if (c == '.' && after < 0) {
      after = 0;
    } else if (c >= '0' && c <= '9') {
      if (digits < exact_digits) m = m * 10 + static_cast<uint64_t>(c - '0');
      ++digits;
      if (after >= 0) ++after;
    } else {
      return Field::bad;
    }
  }
  if (after != decimals || digits == 0) return Field::bad;
  if (digits <= exact_digits) {
    v = static_cast<double>(m) / exact_pow10[decimals];
    if (neg) v = -v;
    return Field::ok;
  }
  const auto r = std::from_chars(f.data() + start, f.data() + f.size(), v);
  return r.ec == std::errc() && r.ptr == f.data() + f.size() ? Field::ok : Field::bad;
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
  // The next line without its LF; false at the end of the text.
  bool next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const std::size_t e = text_.find('\n', pos_);
    if (e == std::string_view::npos) {
      unterminated_ = true;
      line = text_.substr(pos_);
      pos_ = text_.size();
    } else {
      line = text_.substr(pos_, e - pos_);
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

// One ligand as the three blocks give it, before the blocks are merged.
struct Raw {
  double ang[3], bohr[3], dist_pc, dist_bohr, dist_feff;
  Field fa[3], fb[3], fdp, fdb, fdf;
};

std::string at(std::size_t line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

// Agreement of two printed roundings of one value, each within half a unit
// of its last printed digit (`ha`, `hb`, in the unit of both).
bool agree(double a, double ha, double b, double hb) {
  return std::fabs(a - b) <= ha + hb + check_slack * std::fabs(a);
}

// Half a unit in the last place of the fields: six decimals of Angstrom,
// ten and two of Bohr, three of Angstrom.
constexpr double half_ang6 = 0.5e-6, half_bohr10 = 0.5e-10, half_bohr2 = 0.5e-2, half_ang3 = 0.5e-3;

std::string merge(std::size_t k, const Raw& r, LigandEntry& e) {
  static const char* axis[3] = {"x", "y", "z"};
  const std::string who = "ligand " + std::to_string(k);
  for (int i = 0; i < 3; ++i) {
    // The Bohr block has ten decimals against the Angstrom blocks' six.
    if (r.fb[i] == Field::ok) {
      e.bohr[i] = r.bohr[i];
      e.half[i] = half_bohr10;
      if (r.fa[i] == Field::ok && !agree(r.ang[i], half_ang6, bohr_to_angstrom * r.bohr[i], bohr_to_angstrom * half_bohr10))
        return who + ": its " + axis[i] + " differs between the point-charge and $coordinates blocks";
    } else if (r.fa[i] == Field::ok) {
      e.bohr[i] = r.ang[i] / bohr_to_angstrom;
      e.half[i] = half_ang6 / bohr_to_angstrom;
    } else {
      return who + ": its " + axis[i] + " is too wide for every block";
    }
  }
  // Distances: six decimals of Angstrom (feff), then three, then two of Bohr.
  if (r.fdf == Field::ok)
    e.dist = r.dist_feff;
  else if (r.fdp == Field::ok)
    e.dist = r.dist_pc;
  else if (r.fdb == Field::ok)
    e.dist = bohr_to_angstrom * r.dist_bohr;
  else
    e.dist = nan;
  if ((r.fdf == Field::ok && r.fdp == Field::ok && !agree(r.dist_pc, half_ang3, r.dist_feff, half_ang6)) ||
      (r.fdf == Field::ok && r.fdb == Field::ok &&
       !agree(r.dist_feff, half_ang6, bohr_to_angstrom * r.dist_bohr, bohr_to_angstrom * half_bohr2)))
    return who + ": its distance differs between blocks";
  if (!std::isnan(e.dist)) {
    // The printed distance is the geometric one plus a tie-break increment
    // of at most the one of the letter Z.
    const double geo = bohr_to_angstrom * std::hypot(e.bohr[0], e.bohr[1], e.bohr[2]);
    const double tol = bohr_to_angstrom * (half_bohr2 + half_bohr10) + half_ang6 + check_slack * geo;
    const double tie = bohr_to_angstrom * tie_increment("Z ");
    if (e.dist < geo - tol || e.dist > geo + tie + tol) return who + ": its distance does not match its position";
  }
  return {};
}

}  // namespace

std::string read_ligands(std::string_view text, LigandsFile& out) {
  out = {};
  Lines in(text);
  std::string_view line;
  if (!in.next(line)) return "empty file, not a kestrin ligands.dat";
  if (line.size() != header_head.size() + 2 || line.substr(0, header_head.size()) != header_head)
    return at(1, "not the header of a kestrin ligands.dat");
  const std::string_view centre2 = line.substr(header_head.size());
  out.centre = trim(centre2);

  std::vector<Raw> raw;
  // Point-charge block.
  for (;;) {
    if (!in.next(line)) {
      if (in.number() == 1)
        return "holds only its header: the run that wrote it stopped before the ligands (more than 50000?)";
      return "truncated in the point-charge block";
    }
    if (line == "End") break;
    const std::size_t n = in.number();
    if (line.size() != charge_width || line.substr(45, 2) != "  ")
      return at(n, "not a point-charge line");
    Raw r{};
    LigandEntry e;
    for (int i = 0; i < 3; ++i) {
      r.fa[i] = fixed(line.substr(12 * i, 12), 6, r.ang[i]);
      if (r.fa[i] == Field::bad) return at(n, "not a point-charge line");
    }
    const Field fq = fixed(line.substr(36, 9), 3, e.q);
    r.fdp = fixed(line.substr(49, 9), 3, r.dist_pc);
    int rank = 0;
    if (fq == Field::bad || r.fdp == Field::bad || !integer(line.substr(58, 5), rank))
      return at(n, "not a point-charge line");
    if (fq == Field::stars) e.q = nan;
    if (rank != static_cast<int>(raw.size()) + 1) return at(n, "rank " + std::to_string(rank) + " out of order");
    e.el = trim(line.substr(47, 2));
    raw.push_back(r);
    out.ligs.push_back(std::move(e));
  }
  const std::size_t count = raw.size();

  if (!in.next(line)) return "truncated after the point-charge block";
  if (line != "$coordinates") return at(in.number(), "expected $coordinates");
  if (!in.next(line)) return "truncated in the $coordinates block";
  if (line.size() != 70 || line.substr(0, 2) != centre2 || line.substr(2, 8) != "        " ||
      line.substr(10) != centre_tail)
    return at(in.number(), "not the centre line of the $coordinates block");
  for (std::size_t k = 0;; ++k) {
    if (!in.next(line)) return "truncated in the $coordinates block";
    const std::size_t n = in.number();
    if (line == "$end") {
      if (k != count)
        return at(n, "the $coordinates block holds " + std::to_string(k) + " ligands, the point-charge block " +
                         std::to_string(count));
      break;
    }
    if (k == count)
      return at(n, "the $coordinates block holds more ligands than the point-charge block (" +
                       std::to_string(count) + ")");
    if (line.size() != coord_width || line.substr(2, 8) != "        ") return at(n, "not a $coordinates line");
    Raw& r = raw[k];
    for (int i = 0; i < 3; ++i) {
      r.fb[i] = fixed(line.substr(10 + 20 * i, 20), 10, r.bohr[i]);
      if (r.fb[i] == Field::bad) return at(n, "not a $coordinates line");
    }
    r.fdb = fixed(line.substr(70, 9), 2, r.dist_bohr);
    if (r.fdb == Field::bad) return at(n, "not a $coordinates line");
    if (trim(line.substr(0, 2)) != out.ligs[k].el)
      return at(n, "ligand " + std::to_string(k + 1) + " has another symbol than in the point-charge block");
  }

  if (!in.next(line)) return "truncated after the $coordinates block";
  if (line != "feff input") return at(in.number(), "expected feff input");
  for (std::size_t k = 0; k < count; ++k) {
    if (!in.next(line)) return "truncated in the feff block";
    const std::size_t n = in.number();
    if (line.size() != feff_width || line.substr(36, 4) != "   0") return at(n, "not a feff line");
    Raw& r = raw[k];
    double ang[3];
    for (int i = 0; i < 3; ++i) {
      const Field f = fixed(line.substr(12 * i, 12), 6, ang[i]);
      if (f == Field::bad) return at(n, "not a feff line");
      // The same field as the point-charge block's, from the same double.
      if (f != r.fa[i] || (f == Field::ok && ang[i] != r.ang[i]))
        return at(n, "ligand " + std::to_string(k + 1) + " lies elsewhere than in the point-charge block");
    }
    r.fdf = fixed(line.substr(42, 12), 6, r.dist_feff);
    LigandEntry& e = out.ligs[k];
    if (r.fdf == Field::bad || !integer(line.substr(54, 4), e.ion) || e.ion < 1) return at(n, "not a feff line");
    if (trim(line.substr(40, 2)) != e.el)
      return at(n, "ligand " + std::to_string(k + 1) + " has another symbol than in the point-charge block");
    const std::string err = merge(k + 1, r, e);
    if (!err.empty()) return at(n, err);
  }
  if (in.unterminated()) return "truncated: the last line has no end";
  if (in.next(line)) return at(in.number(), "text after the feff block");
  return {};
}

}  // namespace kestrin
