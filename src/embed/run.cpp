/*
 * Builds an embedding entirely in memory and, as a separate step, puts its files on disk.
 * embed_crystal lays out the array and zones, settles the charge and multiplicity, fits the
 * charges when asked, then measures the result from its own written text. One Report gathers
 * figures, notes and warnings along the way, and is turned into text only once complete.
 * write_embedding needs nothing but a directory and the finished files, so an embedding that
 * throws leaves the disk untouched.
 */
#include "embed/run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <cstdio>
#include <random>

#include "cli/error.h"
#include "embed/basis.h"
#include "embed/check.h"
#include "embed/embedding_xyz.h"
#include "embed/fit.h"
#include "embed/problem.h"
#include "embed/report.h"
#include "embed/spin.h"
#include "fileio/file_set.h"

namespace kestrin::embed {

namespace {

// A quantum region whose charge is further than this from a whole number
// is rounded with a warning.
constexpr double whole_charge_share = 1e-6;

// A rank below the constraints' count reads as constraints dropped; none is.
constexpr const char* rank_note =
    "fit rank is the numerical rank of the fit's constraints (the zone-1 and zone-2 sites' potentials, the charge and "
    "the dipole): sites alike by symmetry give rows that others nearly repeat, and every constraint is still met to "
    "its tolerance, as the fit's largest miss at a site shows";

// The check's points: the quantum region's, then zone 2's from the same
// generator, so that one seed gives both.
CheckPoints draw_points(uint64_t seed, double r_qm, double r2, const std::vector<Point>& pos) {
  std::mt19937_64 g(seed);
  CheckPoints p;
  // The order of the two draws is part of what a seed means: zone 2's points start from the state
  // the first draw leaves in the generator.
  p.qm = check_points(g, check_point_count, 0.0, r_qm, pos);
  auto fail = [](const std::string& where, const char* remedy) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g Angstrom of its ions", point_clearance_ang);
    throw cli::Error({}, where + " lies almost wholly within " + buf + ": too few points clear of them to check; give " +
                             remedy);
  };
  if (p.qm.empty()) fail("the quantum region's sphere", "a larger --qm");
  p.zone2 = check_points(g, zone2_point_count, r_qm, r2, pos);
  if (p.zone2.empty()) fail("the shell between the quantum region and zone 2's radius", "a larger --zone2");
  return p;
}

// The outermost whole shell among the centres `k` (0: none).
double outermost(const Array& a, const std::vector<std::size_t>& k) {
  double r = 0.0;
  for (std::size_t i : k) r = std::max(r, a.dist[i]);
  return r;
}

}  // namespace

Embedding embed_crystal(const Loaded& in, const Options& o, const std::string& name) {
  const Array a = build_array(in.crystal, o.radius);
  const Zones z = make_zones(a, o.qm, o.boundary, o.zone2);
  Report r;
  r.source = name;
  r.centre = in.centre;
  r.charges = in.charges;
  r.remainder = in.remainder;
  r.fitted = o.fit;
  double qm_charge = 0.0;
  for (std::size_t k : z.qm) qm_charge += a.q[k];
  r.qm_charge = qm_charge;
  r.basis = basis_of(o.method.empty() ? default_method(o.code) : o.method);
  Skeleton s;
  s.code = o.code;
  s.method = o.method;
  s.ecp = o.ecp;
  // Rounds to the nearest whole charge: 1.9999999 becomes 2 silently, being 1e-7 off, while 1.98
  // becomes 2 with the warning below.
  s.charge = std::lround(qm_charge);
  if (std::fabs(qm_charge - static_cast<double>(s.charge)) > whole_charge_share)
    r.warnings.push_back("the quantum region's charge " + std::to_string(qm_charge) + " e is not whole: its input takes " +
                         std::to_string(s.charge));
  const long ne = electrons(a, z, s.charge);
  if (o.mult == 0) {
    // Multiplicity is unpaired electrons plus one, so an even count gets 1 and an odd count 2.
    s.mult = ne % 2 == 0 ? 1 : 2;
    std::vector<std::string> qm_el;
    std::vector<double> qm_q;
    for (std::size_t k : z.qm) {
      qm_el.push_back(in.crystal.ions[static_cast<std::size_t>(a.ion[k])].el);
      qm_q.push_back(a.q[k]);
    }
    // Only advice; s.mult stays as chosen. Two Fe3+ ions are d5 each, 10 unpaired together, so
    // with an even count the note offers --mult 11 against the default 1.
    const std::string spin = high_spin_note(qm_el, qm_q, s.mult, ne);
    if (!spin.empty()) r.notes.push_back(spin);
  } else {
    // The unpaired electrons, mult - 1, must share the count's parity: with 27 electrons 4 passes
    // (3 is odd) and 3 is refused.
    if ((o.mult - 1) % 2 != ne % 2)
      throw cli::usage_error("--mult " + std::to_string(o.mult) + " does not suit " + std::to_string(ne) +
                             " electrons (an " + (ne % 2 == 0 ? "odd" : "even") + " multiplicity does)");
    s.mult = o.mult;
  }
  require_ecp(a, z, s);
  require_basis(a, z, s);
  const CrystalPotential crystal = crystal_sites(in.crystal);
  // Without a fit these charges go on unchanged to the files and the check.
  std::vector<double> q = a.q;
  const FitProblem problem = fit_problem(a, z, crystal);
  if (o.fit) {
    const FitResult f = fit_charges(problem);
    q = f.q;
    r.rank = f.rank;
    r.constraints = f.constraints;
    r.fit_miss = f.misses.potential;
    if (f.rank < f.constraints) r.notes.push_back(rank_note);
  }
  r.change = largest_change(in.crystal, a, z, q);
  if (const std::string w = change_warning(in.crystal, r.change); !w.empty()) r.warnings.push_back(w);

  // The check reads back what is written.
  const std::string xyz = embedding_xyz(a, z, q);
  // Positions and charges as parsed from the text, so any rounding in writing them shows in the
  // measured figures.
  const ReadBack back = read_embedding_xyz(xyz);
  const CheckPoints pts = draw_points(o.seed, o.qm, z.zone2_radius, back.pos);
  r.points = measure(in.crystal, back, pts, crystal, a, z, r);
  r.madelung = crystal.site[0];
  r.seed = o.seed;
  r.qm_radius = o.qm;
  r.boundary_width = o.boundary;
  r.zone2_radius = z.zone2_radius;
  r.array_radius = a.radius;
  r.asked_radius = o.radius;
  r.qm_shell = outermost(a, z.qm);
  r.boundary_shell = outermost(a, z.boundary);
  // Zone 2's shell is taken over everything inside it too, so it is never smaller than the two
  // before, even when zone 2 itself is empty.
  std::vector<std::size_t> within2 = z.qm;
  within2.insert(within2.end(), z.boundary.begin(), z.boundary.end());
  within2.insert(within2.end(), z.zone2.begin(), z.zone2.end());
  r.zone2_shell = outermost(a, within2);
  r.counts = {z.qm.size(), z.boundary.size(), z.zone2.size(), z.zone3.size(), a.pos.size()};

  if (o.code != Code::orca && !z.boundary.empty())
    r.notes.push_back("the boundary ions are written as point charges: this code's files have no form for capped ions");
  for (const std::string& w : in.warnings) r.warnings.push_back(w);

  std::vector<OutFile> files = code_files(a, z, q, s);
  files.push_back({"embedding.xyz", xyz});
  // Takes the charges read back, so they agree with embedding.xyz; the code's files above are
  // given q directly.
  files.push_back({"qm.xyz", qm_xyz(a, z, back.q, qm_charge)});
  // Notes and warnings added to r after this would be missing from report.txt.
  files.push_back({"report.txt", report_text(r)});
  return {files, report_messages(r), a, z, back, r};
}

void write_embedding(const std::string& dir, const std::vector<OutFile>& files) {
  // Makes one level only, so a missing parent is an error. EEXIST may also mean a plain file,
  // which the stat below refuses.
  const bool made = ::mkdir(dir.c_str(), 0777) == 0;
  if (!made && errno != EEXIST) throw cli::Error(dir, std::strerror(errno));
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw cli::Error(dir, "not a directory");
  std::vector<std::unique_ptr<PendingFile>> pending;
  std::vector<PendingFile*> set;
  auto fail = [&](std::size_t i, int e) {
    // Must precede rmdir, which removes only an empty directory. The error number was passed in by
    // value, so this cleanup cannot change the message.
    pending.clear();  // the temporaries go
    if (made) ::rmdir(dir.c_str());
    throw cli::Error(dir + "/" + files[i].name, std::strerror(e));
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto p = std::make_unique<PendingFile>();
    if (const int e = p->create(dir + "/" + files[i].name)) fail(i, e);
    p->write(files[i].text);
    // Taken before the move empties p; the object itself stays put, so the pointer holds while
    // pending owns it. Both vectors follow the order of files, which lets an index name the file
    // that failed.
    set.push_back(p.get());
    pending.push_back(std::move(p));
  }
  std::size_t failed = 0;
  if (const int e = commit_together(set, failed)) fail(failed, e);
}

}  // namespace kestrin::embed
