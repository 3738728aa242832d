// kestrin-embed run as a user runs it, on the rock-salt example: the ORCA
// input's boundary lines and charge against hand figures, the report against
// embedding.xyz read back, the other codes' files, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

#ifndef KESTRIN_EMBED_BIN
#error "KESTRIN_EMBED_BIN must name the kestrin-embed executable"
#endif

namespace kestrin::proc {
namespace {

std::string example(const std::string& name) { return std::string(KESTRIN_SOURCE_DIR) + "/examples/" + name; }
std::string data(const std::string& name) { return std::string(KESTRIN_SOURCE_DIR) + "/tests/embed/data/" + name; }

Result embed(const fs::path& dir, std::vector<std::string> args) {
  Options o;
  o.program = KESTRIN_EMBED_BIN;
  o.time_limit_seconds = 120;
  return run(dir, args, o);
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

// A figure of report.txt: the number after "name: ".
double figure(const std::string& report, const std::string& name) {
  const std::size_t at = report.find("\n" + name + ": ");
  EXPECT_NE(at, std::string::npos) << name;
  return at == std::string::npos ? NAN : std::stod(report.substr(at + name.size() + 3));
}

// MgO, a = 4.212 Angstrom: the quantum region is Mg and its six O at
// 2.106 (charge 2 - 6 x 2 = -10; 12 + 6 x 8 + 10 = 70 electrons, a
// singlet); the boundary holds the twelve Mg at 2.106 sqrt 2 = 2.978.
TEST(EmbedRun, OrcaBoundaryIonsAndChargeByHand) {
  TempDir d;
  const Result r = embed(d.path(), {example("rocksalt_mgo.coord"), "--qm", "2.2", "--boundary", "1.0", "--ecp",
                                    "Mg=SDD", "--radius", "14", "--zone2", "7", "-o", "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string inp = slurp(d.path() / "out/orca.inp");
  EXPECT_NE(inp.find("\n* xyz -10 1\n"), std::string::npos) << inp;
  EXPECT_NE(inp.find("%pointcharges \"orca.pc\""), std::string::npos);
  std::istringstream in(inp);
  int boundary = 0, qm = 0;
  std::vector<std::string> boundary_positions;
  for (std::string l; std::getline(in, l);) {
    const auto w = words(l);
    if (w.size() == 4 && (w[0] == "Mg" || w[0] == "O")) ++qm;
    if (w.empty() || w[0] != "Mg>") continue;
    ++boundary;
    ASSERT_EQ(w.size(), 8u) << l;
    EXPECT_EQ(w[1], "2");
    const double x = std::stod(w[2]), y = std::stod(w[3]), z = std::stod(w[4]);
    EXPECT_NEAR(std::hypot(x, y, z), 2.106 * std::sqrt(2.0), 1e-9) << l;
    EXPECT_EQ(w[5] + " " + w[6] + " " + w[7], "NewECP \"SDD\" end");
    boundary_positions.push_back(w[2] + " " + w[3] + " " + w[4]);
  }
  EXPECT_EQ(boundary, 12);
  EXPECT_EQ(qm, 7);
  // The boundary ions are not point charges as well.
  const std::string pc = slurp(d.path() / "out/orca.pc");
  std::istringstream pin(pc);
  std::string first;
  std::getline(pin, first);
  long lines = 0;
  for (std::string l; std::getline(pin, l);) {
    ++lines;
    const auto w = words(l);
    ASSERT_EQ(w.size(), 4u) << l;
    for (const std::string& b : boundary_positions) EXPECT_NE(w[1] + " " + w[2] + " " + w[3], b);
  }
  EXPECT_EQ(std::stol(first), lines);
  const std::string report = slurp(d.path() / "out/report.txt");
  EXPECT_EQ(figure(report, "centres in all"), static_cast<double>(lines + 7 + 12));
}

// report.txt's figures are those of embedding.xyz as read back: its charge,
// dipole and zone counts; the fit meets the microvolt.
TEST(EmbedRun, ReportAgreesWithEmbeddingXyz) {
  TempDir d;
  const Result r = embed(d.path(), {example("rocksalt_mgo.coord"), "--qm=2.2", "--radius=14", "--zone2=7", "-o", "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string report = slurp(d.path() / "out/report.txt");
  std::istringstream in(slurp(d.path() / "out/embedding.xyz"));
  std::string l;
  std::getline(in, l);
  const long n = std::stol(l);
  std::getline(in, l);
  EXPECT_NE(l.find("Properties=species:S:1:pos:R:3:charge:R:1:zone:S:1:distance:R:1"), std::string::npos);
  double q = 0, dx = 0, dy = 0, dz = 0;
  long qm = 0, fitted = 0, rows = 0;
  while (std::getline(in, l)) {
    const auto w = words(l);
    ASSERT_EQ(w.size(), 7u) << l;
    const double c = std::stod(w[4]);
    q += c;
    dx += c * std::stod(w[1]);
    dy += c * std::stod(w[2]);
    dz += c * std::stod(w[3]);
    qm += w[5] == "qm";
    fitted += w[5] == "fitted";
    ++rows;
  }
  EXPECT_EQ(rows, n);
  EXPECT_EQ(figure(report, "centres in all"), static_cast<double>(n));
  EXPECT_EQ(figure(report, "quantum ions"), static_cast<double>(qm));
  EXPECT_EQ(figure(report, "fitted ions"), static_cast<double>(fitted));
  // Ten decimals of position and charges in full: the file's own bound.
  EXPECT_NEAR(q, 0.0, 1e-10);
  EXPECT_NEAR(figure(report, "total charge"), q, 1e-10);
  EXPECT_NEAR(figure(report, "dipole"), std::hypot(dx, dy, dz), 1e-8);
  EXPECT_LT(std::hypot(dx, dy, dz), 1e-8);
  EXPECT_LE(figure(report, "rms deviation at check points"), 1.0);
  EXPECT_LE(figure(report, "largest deviation at check points"), 10.0);
  EXPECT_NEAR(figure(report, "Madelung potential at the centre"), -1.747565 * 2 * 14.3996454784 / 2.106, 1e-4);
  const std::string qmxyz = slurp(d.path() / "out/qm.xyz");
  EXPECT_EQ(qmxyz.substr(0, qmxyz.find('\n')), "7");
  EXPECT_NE(qmxyz.find("total charge -10 e"), std::string::npos) << qmxyz;
}

// The example CIF in one command: the ORCA input's quantum region (Al and
// its six O: 3 - 12 = -9, 13 + 48 + 9 = 70 electrons, a singlet) and its
// 13 capped Al within 3.5 Angstrom, every one in the form
// `Al> 3 x y z NewECP "SDD" end`; the check within a microvolt.
TEST(EmbedRun, CorundumCifForOrca) {
  TempDir d;
  const Result r = embed(d.path(), {example("corundum_al2o3.cif"), "--charges=guess", "--qm=2.0", "--boundary=1.5",
                                    "--ecp", "Al=SDD", "--radius=16", "--zone2=8", "-o", "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string inp = slurp(d.path() / "out/orca.inp");
  EXPECT_EQ(inp.substr(0, inp.find("* xyz")), "! PBE0 def2-SVP\n%pointcharges \"orca.pc\"\n");
  EXPECT_NE(inp.find("\n* xyz -9 1\nAl        0.0000000000        0.0000000000        0.0000000000\n"),
            std::string::npos);
  int capped = 0;
  std::istringstream in(inp);
  for (std::string l; std::getline(in, l);) {
    const auto w = words(l);
    if (w.empty() || w[0] != "Al>") continue;
    ++capped;
    ASSERT_EQ(w.size(), 8u) << l;
    EXPECT_EQ(w[1], "3");
    EXPECT_LE(std::hypot(std::stod(w[2]), std::stod(w[3]), std::stod(w[4])), 3.5);
    EXPECT_EQ(w[5] + " " + w[6] + " " + w[7], "NewECP \"SDD\" end");
  }
  EXPECT_EQ(capped, 13);
  EXPECT_EQ(inp.substr(inp.size() - 2), "*\n");
  const std::string report = slurp(d.path() / "out/report.txt");
  EXPECT_LE(figure(report, "rms deviation at check points"), 1.0);
  EXPECT_EQ(r.err.find("warning:"), std::string::npos) << r.err;
}

// A charged cell with --neutralise: the excess spread evenly over the cell's
// ions (Mg 2 - 2/8, O -1.5 - 2/8) and reported; the quantum region's
// 1.75 - 6 x 1.75 = -8.75 e is not whole: its input takes -9, with a warning.
TEST(EmbedRun, NeutraliseSpreadsTheExcess) {
  TempDir d;
  const Result r = embed(d.path(), {example("rocksalt_mgo.coord"), "--qm=2.2", "--radius=12", "--zone2=6", "--charge",
                                    "Mg=2", "--charge", "O=-1.5", "--neutralise", "-o", "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string report = slurp(d.path() / "out/report.txt");
  EXPECT_EQ(figure(report, "cell charge spread over its ions"), 2.0);
  EXPECT_NE(report.find("\nnote: the cell's charge was spread evenly over its ions\n"), std::string::npos);
  const std::string xyz = slurp(d.path() / "out/embedding.xyz");
  const std::size_t centre = xyz.find("\nMg ");
  ASSERT_NE(centre, std::string::npos);
  EXPECT_EQ(words(xyz.substr(centre + 1, xyz.find('\n', centre + 1) - centre - 1))[4], "1.75");
  EXPECT_NE(slurp(d.path() / "out/qm.xyz").find("total charge -8.75 e"), std::string::npos);
  EXPECT_NE(slurp(d.path() / "out/orca.inp").find("* xyz -9 "), std::string::npos);
  // Whole lines: the notes, then the charge's warning. A warning on the
  // check's deviation may follow, near its microvolt threshold here.
  const std::string lead = "kestrin-embed: " + example("rocksalt_mgo.coord") + ": ";
  const std::string lines =
      lead + "note: potentials are Ewald's, whose zero is the cell average of the neutral infinite crystal; it shifts "
             "the energies of a charged quantum region\n" +
      lead + "note: the cell's charge was spread evenly over its ions\n" + lead +
      "warning: the quantum region's charge -8.750000 e is not whole: its input takes -9\n";
  EXPECT_EQ(r.err.substr(0, lines.size()), lines);
}

// A charged cell's refusal names first the --charges rules that make it
// neutral. CeO2's cell (4 Ce, 8 O) by kestrin's formal charges, Ce +3 and
// O -2: 12 - 16 = -4 e; common oxidation states and the CIF's oxidation
// numbers both give Ce +4. With O at -1.5 the cell is neutral only with
// Ce +3 (12 - 12), which --charges=guess finds and the oxidation numbers
// do not (16 - 12 = 4 e); the kestrin file has no oxidation numbers.
TEST(EmbedRun, ChargedCellRefusalNamesTheRemedies) {
  struct Case {
    std::string input;
    std::vector<std::string> args;
    std::string says;  // after "kestrin-embed: FILE: "
  };
  const std::string cif = data("ceo2_fluorite.cif"), coord = data("ceo2_fluorite.coord");
  const std::string guess = "--charges=guess (common oxidation states)";
  const std::string oxidation = "--charges=oxidation (the file's oxidation numbers)";
  const std::string neutralise = "--neutralise to spread it evenly over the ions";
  const Case cases[] = {
      {cif, {}, "the cell's charges add up to -4 e, not 0; give " + guess + " or " + oxidation +
                    ", either of which makes it neutral, or " + neutralise},
      {cif, {"--charges=formal"}, "the cell's charges add up to -4 e, not 0; give " + guess + " or " + oxidation +
                                      ", either of which makes it neutral, or " + neutralise},
      {cif, {"--charges=oxidation", "--charge", "O=-1.5"},
       "the cell's charges add up to 4 e, not 0; give " + guess + ", which makes it neutral, or " + neutralise},
      {coord, {}, "the cell's charges add up to -4 e, not 0; give " + guess + ", which makes it neutral, or " + neutralise},
      {coord, {"--charge", "Ce=3", "--charge", "O=-2"}, "the cell's charges add up to -4 e, not 0; give " + neutralise},
  };
  for (const Case& c : cases) {
    TempDir d;
    std::vector<std::string> args = {c.input, "--qm=2.5", "--radius=10", "--zone2=6", "-o", "out"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = embed(d.path(), args);
    EXPECT_EQ(r.status, 1) << c.says;
    EXPECT_EQ(r.err, "kestrin-embed: " + c.input + ": " + c.says + "\n");
    EXPECT_FALSE(fs::exists(d.path() / "out")) << c.says;
  }
}

// Without --mult, open-shell ions in the quantum region get a note naming
// their high-spin multiplicity. MnO's region of Mn and six O: Mn+2 is d5,
// five unpaired electrons, multiplicity 6, while its 25 + 6 x 8 + 10 = 83
// electrons give the default 2. Not with --mult, and not for MgO's closed
// shells.
TEST(EmbedRun, HighSpinNote) {
  struct Case {
    std::vector<std::string> args;
    std::string note;  // empty: no open-shell note
  };
  const std::string mno = data("rocksalt_mno.coord");
  const Case cases[] = {
      {{mno, "--charges=guess"},
       "note: the quantum region holds open-shell ions (Mn+2 d5); high spin with all their unpaired electrons parallel "
       "is --mult 6 (the default is 2)"},
      {{mno, "--charges=guess", "--mult=6"}, ""},
      {{example("rocksalt_mgo.coord")}, ""},
  };
  for (const Case& c : cases) {
    TempDir d;
    std::vector<std::string> args = c.args;
    for (const char* a : {"--qm=2.5", "--radius=12", "--zone2=6", "-o", "out"}) args.push_back(a);
    const Result r = embed(d.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string report = slurp(d.path() / "out/report.txt");
    if (c.note.empty()) {
      EXPECT_EQ(report.find("open-shell"), std::string::npos) << report;
      EXPECT_EQ(r.err.find("open-shell"), std::string::npos) << r.err;
    } else {
      EXPECT_NE(report.find("\n" + c.note + "\n"), std::string::npos) << report;
      EXPECT_NE(r.err.find("kestrin-embed: " + args[0] + ": " + c.note + "\n"), std::string::npos) << r.err;
    }
  }
}

// Each code's files, with the line that keeps the charges where they were put.
TEST(EmbedRun, OtherCodes) {
  struct Case {
    const char* code;
    const char* file;
    const char* line;
  };
  const Case cases[] = {
      {"gaussian", "gaussian.gjf", "#P PBE1PBE/Def2SVP Charge NoSymm"},
      {"nwchem", "nwchem.nw", "geometry units angstrom noautoz nocenter noautosym"},
      {"turbomole", "control.add", "$point_charges file=point_charges"},
      {"xtb", "xcontrol", "$embedding\n   input=xtb.pc\n   interface=orca\n$end\n"},
      {"psi4", "psi4.dat", "units bohr\nno_com\nno_reorient\nsymmetry c1\n"},
  };
  for (const Case& c : cases) {
    TempDir d;
    const Result r = embed(d.path(), {example("rocksalt_mgo.coord"), "--qm=2.2", "--radius=12", "--zone2=6",
                                      std::string("--to=") + c.code, "-o", "out"});
    ASSERT_EQ(r.status, 0) << c.code << ": " << r.err;
    EXPECT_NE(slurp(d.path() / "out" / c.file).find(c.line), std::string::npos) << c.code;
  }
}

// Refusals: one line naming the file or the option, the status, and no file
// written.
TEST(EmbedRun, Refusals) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;  // the line after "kestrin-embed: "
  };
  const std::string mgo = example("rocksalt_mgo.coord");
  const std::string cluster = example("cluster_ce_caf2.coord"), two = data("two_on_one_site.coord");
  const Case cases[] = {
      {{cluster, "--qm=2"}, 1, cluster + ": a cluster file (no lattice, no Madelung potential): kestrin-embed needs a crystal"},
      // Two Mg and two O on one position each: the file is named, and the ions.
      {{two, "--qm=2"}, 1, two + ": the crystal's potential: ion 1 lies on an image of ion 2"},
      {{mgo}, 2, "no quantum region (--qm R)"},
      {{"", "--qm=2.2"}, 2, "an empty file name"},
      {{mgo, "--qm=2.2", "--zone2=1"}, 2, "zone radii out of order: --zone2 must reach at least --qm plus --boundary"},
      {{mgo, "--qm=2.2", "--boundary=1", "--radius=12"}, 2,
       "the boundary ions need a pseudopotential for ORCA: give --ecp EL=NAME for Mg"},
      // 12 + 6 x 8 + 10 = 70 electrons: an even count, an odd multiplicity.
      {{mgo, "--qm=2.2", "--mult=2", "--radius=12"}, 2, "--mult 2 does not suit 70 electrons (an odd multiplicity does)"},
      {{mgo, "--qm=2.2", "--to=xtb", "--method=gfnff"}, 2,
       "--method: xtb takes point charges under gfn1 or gfn2 only, got 'gfnff'"},
      // The control character is quoted back as an escape, on one line.
      {{mgo, "--qm=2.2", "--to=psi4", "--method=scf')\nimport os#"}, 2,
       "--method: a control character in 'scf')\\nimport os#'"},
      {{mgo, "--qm=2.2", "--to=psi4", "--method=scf'/def2-svp"}, 2,
       "--method: psi4's method takes no quote or backslash, got 'scf'/def2-svp'"},
      {{mgo, "--qm=2.2", "--boundary=1", "--ecp", "Mg=SD\" end"}, 2,
       "--ecp: a pseudopotential name is one word without quotes, got 'SD\" end'"},
      {{mgo, "--qm=2.2", "--method=PBE0\n! Opt"}, 2, "--method: a control character in 'PBE0\\n! Opt'"},
      {{mgo, "--qm=2.2", "--charge", "Mg=2", "--charge", "O=-1.5"}, 1,
       mgo + ": the cell's charges add up to 2 e, not 0; give --neutralise to spread it evenly over the ions"},
      {{mgo, "--qm=2.2", "--radius=6", "--zone2=5.5"}, 1,
       mgo + ": the fit has 12 charges to meet 85 constraints; give a larger array (--radius) or a smaller zone 2 "
             "(--zone2)"},
      // The outermost shell within 12.5 lies at 2.106 sqrt 35 = 12.4593.
      {{mgo, "--qm=12.47", "--radius=12.5"}, 1,
       mgo + ": the quantum region is larger than the array: --qm 12.47 reaches its outermost whole shell, at 12.4593 "
             "Angstrom; give a larger --radius"},
      // Some 56,000 images within 50 Angstrom: more than kestrin's 50,000.
      {{mgo, "--qm=2.2", "--radius=50"}, 1,
       mgo + ": the array is beyond kestrin's limits: more than 50000 images within 50 Angstrom; give a smaller "
             "--radius"},
  };
  for (const Case& c : cases) {
    TempDir d;
    std::vector<std::string> args = c.args;
    args.push_back("-o");
    args.push_back("out");
    const Result r = embed(d.path(), args);
    EXPECT_EQ(r.status, c.status) << c.says << ": " << r.err;
    const std::string help = c.status == 2 ? "Try 'kestrin-embed --help' for more information.\n" : "";
    EXPECT_EQ(r.err, "kestrin-embed: " + c.says + "\n" + help);
    // Each is refused before the directory is made.
    EXPECT_FALSE(fs::exists(d.path() / "out")) << c.says;
  }
}

// A rename failing part-way (report.txt has become a directory) leaves the
// earlier run's files as they were, and no temporary behind.
TEST(EmbedRun, AFailedRenameLeavesTheDirectoryAsItWas) {
  TempDir d;
  const std::vector<std::string> first = {example("rocksalt_mgo.coord"), "--qm=2.2", "--radius=12", "--zone2=6", "-o", "out"};
  ASSERT_EQ(embed(d.path(), first).status, 0);
  const fs::path out = d.path() / "out";
  fs::remove(out / "report.txt");
  fs::create_directory(out / "report.txt");
  write_file(out / "report.txt" / "keep", "x");
  std::map<std::string, std::string> before;
  for (const auto& e : fs::directory_iterator(out))
    if (e.is_regular_file()) before[e.path().filename().string()] = slurp(e.path());
  const Result r = embed(d.path(), {example("rocksalt_mgo.coord"), "--qm=3.0", "--radius=12", "--zone2=6", "-o", "out"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kestrin-embed: out/report.txt: Is a directory\n");
  std::map<std::string, std::string> after;
  for (const auto& e : fs::directory_iterator(out))
    if (e.is_regular_file()) after[e.path().filename().string()] = slurp(e.path());
  EXPECT_EQ(before.size(), 4u);  // orca.inp, orca.pc, embedding.xyz, qm.xyz
  EXPECT_EQ(after.size(), before.size());
  for (const auto& [name, text] : before) EXPECT_TRUE(after[name] == text) << name << " changed";
}


// report.txt's lines, whole.
std::vector<std::string> report_lines(const fs::path& p) {
  std::istringstream in(slurp(p));
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

bool has_line(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

// A quantum region within the check points' 0.1 Angstrom clearance of the
// centre is refused; one just beyond it, almost all within the clearance,
// ends its draw with a message (the share kept: check_test.cpp); 0.1001 runs.
TEST(EmbedRun, SmallQuantumRegionsEnd) {
  struct Case {
    const char* qm;
    int status;
    std::string first_line;  // empty: none
  };
  const std::string mgo = example("rocksalt_mgo.coord");
  const Case cases[] = {
      {"0.05", 2,
       "kestrin-embed: --qm: the quantum region must reach beyond the check points' 0.1 Angstrom clearance of the "
       "centre, got '0.05'"},
      {"0.1", 2,
       "kestrin-embed: --qm: the quantum region must reach beyond the check points' 0.1 Angstrom clearance of the "
       "centre, got '0.1'"},
      {"0.10005", 1,
       "kestrin-embed: " + mgo +
           ": the quantum region's sphere lies almost wholly within 0.1 Angstrom of its ions: too few points clear of "
           "them to check; give a larger --qm"},
      {"0.1001", 0, ""},
  };
  for (const Case& c : cases) {
    TempDir d;
    const Result r = embed(d.path(), {mgo, std::string("--qm=") + c.qm, "--radius=12", "--zone2=6", "-o", "out"});
    EXPECT_EQ(r.status, c.status) << c.qm << ": " << r.err;
    if (!c.first_line.empty()) {
      EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
    }
  }
}

// MgO in a zone 3 of a few shells (zone 2 to 9, the array to 13
// Angstrom): the fit changes charges by more than a quarter of the largest,
// 2 e, and says so, naming the ion of embedding.xyz that changed most from
// its crystal charge (Mg +2, O -2); the default zones change none by that.
TEST(EmbedRun, ThinZone3Warns) {
  struct Case {
    std::vector<std::string> zones;
    bool warns;
  };
  const Case cases[] = {{{"--zone2=9", "--radius=13"}, true}, {{"--zone2=7", "--radius=14"}, false}};
  for (const Case& c : cases) {
    TempDir d;
    std::vector<std::string> args = {example("rocksalt_mgo.coord"), "--qm=2.2", "-o", "out"};
    args.insert(args.end(), c.zones.begin(), c.zones.end());
    const Result r = embed(d.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    // The largest change read from the file itself.
    std::istringstream in(slurp(d.path() / "out/embedding.xyz"));
    std::string l, el, dist;
    std::getline(in, l);
    std::getline(in, l);
    double most = 0, from = 0, to = 0;
    while (std::getline(in, l)) {
      const auto w = words(l);
      if (w[5] != "fitted") continue;
      const double q0 = w[0] == "Mg" ? 2.0 : -2.0, q = std::stod(w[4]);
      if (std::fabs(q - q0) > most) {
        most = std::fabs(q - q0);
        el = w[0];
        dist = w[6];
        from = q0;
        to = q;
      }
    }
    const std::string report = slurp(d.path() / "out/report.txt");
    EXPECT_NEAR(figure(report, "largest change of a fitted charge"), most, 1e-5);  // printed to 6 digits
    const std::size_t at = report.find("\nlargest change of a fitted charge at: ");
    ASSERT_NE(at, std::string::npos) << report;
    const std::string where = report.substr(at + 1, report.find('\n', at + 1) - at - 1);
    char expect[200];
    std::snprintf(expect, sizeof expect, "largest change of a fitted charge at: %s (cell ion %s), %.6f Angstrom from "
                  "the centre: %.6g e to %.6g e", el.c_str(), el == "Mg" ? "1" : "5", std::stod(dist), from, to);
    EXPECT_EQ(where, expect);
    const std::string warning = "warning: the fit changes a charge by ";
    const std::string remedy = "more than a quarter of the cell's largest charge, 2 e: zone 3 is too thin to carry "
                               "the fit; give a larger --radius or a smaller --zone2";
    EXPECT_EQ(most > 0.5, c.warns) << most;
    if (c.warns) {
      char head[160];
      std::snprintf(head, sizeof head, "%.3g e (%s (cell ion %s), %.4f Angstrom from the centre), ", most, el.c_str(),
                    el == "Mg" ? "1" : "5", std::stod(dist));
      EXPECT_NE(report.find("\n" + warning + head + remedy + "\n"), std::string::npos) << report;
      EXPECT_NE(r.err.find(": " + warning + head + remedy + "\n"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(report.find(warning), std::string::npos) << report;
    }
  }
}

// Each figure names its region, each radius is given as asked and as the
// outermost whole shell within it: MgO's shells lie at 2.106 sqrt(n), so
// the quantum region's at 2.106, the boundary's at 2.106 sqrt 2 = 2.97833,
// zone 2's within 7 at 2.106 sqrt 11 = 6.98481, the array's within 14 at
// 2.106 sqrt 44 = 13.9696. The accuracy over zone 2 is further from the
// crystal's than the quantum region's: the fit holds the sites, not the
// space between them.
TEST(EmbedRun, ReportNamesRegionsAndRadii) {
  TempDir d;
  const Result r = embed(d.path(), {example("rocksalt_mgo.coord"), "--qm=2.2", "--boundary=1", "--ecp", "Mg=SDD",
                                    "--radius=14", "--zone2=7", "-o", "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = report_lines(d.path() / "out/report.txt");
  for (const char* l : {
           "quantum region radius: 2.2 Angstrom",
           "quantum region radius (realised): 2.106 Angstrom",
           "boundary width: 1 Angstrom",
           "boundary radius (realised): 2.97833 Angstrom",
           "zone 2 radius: 7 Angstrom",
           "zone 2 radius (realised): 6.98481 Angstrom",
           "array radius: 13.9696 Angstrom",
           "array radius (asked): 14 Angstrom",
           "check points' region: the quantum region's sphere, 0 to 2.2 Angstrom from the centre, 0.1 Angstrom clear "
           "of every ion",
           "zone-1 sites: the quantum and boundary ions' positions, each site's own ion left out",
           "zone-2 points: 250",
           "zone-2 points' region: the quantum region's radius to zone 2's, 2.2 to 7 Angstrom from the centre, 0.1 "
           "Angstrom clear of every ion",
       })
    EXPECT_TRUE(has_line(lines, l)) << l;
  const std::string report = slurp(d.path() / "out/report.txt");
  const double rms = figure(report, "rms deviation at zone-2 points"), most = figure(report, "largest deviation at zone-2 points");
  EXPECT_GT(rms, figure(report, "rms deviation at check points"));
  EXPECT_LE(rms, most);
  // The default array: no radius asked.
  TempDir e;
  ASSERT_EQ(embed(e.path(), {example("rocksalt_mgo.coord"), "--qm=2.2", "-o", "out"}).status, 0);
  EXPECT_TRUE(has_line(report_lines(e.path() / "out/report.txt"),
                       "array radius (asked): none, the default of at most 10000 centres"));
}

// The fit rank is explained where it falls short of the constraints (MgO's
// cubic sites repeat each other's rows), and the miss shown is within the
// 1e-9 V tolerance; corundum's constraints are of full rank.
TEST(EmbedRun, FitRankExplained) {
  const std::string note =
      "note: fit rank is the numerical rank of the fit's constraints (the zone-1 and zone-2 sites' potentials, the "
      "charge and the dipole): sites alike by symmetry give rows that others nearly repeat, and every constraint is "
      "still met to its tolerance, as the fit's largest miss at a site shows";
  struct Case {
    std::vector<std::string> args;
    bool noted;
  };
  const Case cases[] = {{{example("rocksalt_mgo.coord")}, true},
                        {{example("corundum_al2o3.cif"), "--charges=guess"}, false}};
  for (const Case& c : cases) {
    TempDir d;
    std::vector<std::string> args = c.args;
    for (const char* a : {"--qm=2.2", "-o", "out"}) args.push_back(a);
    const Result r = embed(d.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string report = slurp(d.path() / "out/report.txt");
    const std::size_t at = report.find("\nfit rank: ");
    ASSERT_NE(at, std::string::npos);
    const auto w = words(report.substr(at + 1, report.find('\n', at + 1) - at - 1));
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(std::stol(w[2]) < std::stol(w[4]), c.noted) << report;
    EXPECT_LE(figure(report, "fit's largest miss at a site"), 1e-9);
    EXPECT_EQ(report.find("\n" + note + "\n") != std::string::npos, c.noted) << report;
  }
}

// The tolerances the manual states hold for embedding.xyz as written,
// recomputed from its positions and charges alone: corundum's Al sites are
// all alike, so each zone-1 and zone-2 Al's potential from the file is the
// Madelung potential at the centre (printed to 1e-9 V, so 1.5e-9 in all),
// and its O sites' agree within twice the 1e-9 V; the charge within 1e-12 e,
// the dipole within 1e-12 e times the array's radius.
TEST(EmbedRun, WrittenFileMeetsTheTolerances) {
  TempDir d;
  const Result r = embed(d.path(), {example("corundum_al2o3.cif"), "--charges=guess", "--qm=2.0", "--radius=16",
                                    "--zone2=8", "-o", "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string report = slurp(d.path() / "out/report.txt");
  std::istringstream in(slurp(d.path() / "out/embedding.xyz"));
  std::string l;
  std::getline(in, l);
  std::getline(in, l);
  std::vector<std::array<long double, 3>> pos;
  std::vector<long double> q;
  std::vector<std::string> el, zone;
  while (std::getline(in, l)) {
    const auto w = words(l);
    ASSERT_EQ(w.size(), 7u);
    el.push_back(w[0]);
    pos.push_back({std::stold(w[1]), std::stold(w[2]), std::stold(w[3])});
    q.push_back(std::stold(w[4]));
    zone.push_back(w[5]);
  }
  const long double k = 14.399645478425668L;  // e / (4 pi eps0) in V Angstrom, CODATA 2018
  const double madelung = figure(report, "Madelung potential at the centre");
  double o_low = INFINITY, o_high = -INFINITY;
  long sites = 0;
  for (std::size_t i = 0; i < pos.size(); ++i) {
    if (zone[i] == "fitted") continue;
    long double v = 0;
    for (std::size_t j = 0; j < pos.size(); ++j)
      if (j != i) {
        const long double x = pos[j][0] - pos[i][0], y = pos[j][1] - pos[i][1], z = pos[j][2] - pos[i][2];
        v += q[j] / std::sqrt(x * x + y * y + z * z);
      }
    const double volts = static_cast<double>(k * v);
    ++sites;
    if (el[i] == "Al") {
      EXPECT_NEAR(volts, madelung, 1.5e-9) << "site " << i;
    } else {
      o_low = std::min(o_low, volts);
      o_high = std::max(o_high, volts);
    }
  }
  EXPECT_GT(sites, 200);
  EXPECT_LE(o_high - o_low, 2e-9);
  long double total = 0, dip[3] = {0, 0, 0};
  for (std::size_t i = 0; i < q.size(); ++i) {
    total += q[i];
    for (int c = 0; c < 3; ++c) dip[c] += q[i] * pos[i][c];
  }
  EXPECT_LE(std::fabs(static_cast<double>(total)), 1e-12);
  const double dipole = std::hypot(static_cast<double>(dip[0]), static_cast<double>(dip[1]), static_cast<double>(dip[2]));
  EXPECT_LE(dipole, 1e-12 * figure(report, "array radius"));
}

// Ewald's zero matters to a charged quantum region only: MgO's Mg and six
// O carry 2 - 12 = -10 e, a Na+ Cl- pair 0.
TEST(EmbedRun, EwaldZeroNoteForChargedRegionsOnly) {
  const std::string note =
      "note: potentials are Ewald's, whose zero is the cell average of the neutral infinite crystal; it shifts the "
      "energies of a charged quantum region";
  struct Case {
    std::vector<std::string> args;
    bool noted;
  };
  const Case cases[] = {{{example("rocksalt_mgo.coord"), "--qm=2.2"}, true},
                        {{data("nacl_pairs.coord"), "--charges=formal", "--qm=2.5"}, false}};
  for (const Case& c : cases) {
    TempDir d;
    std::vector<std::string> args = c.args;
    for (const char* a : {"--radius=14", "--zone2=7", "-o", "out"}) args.push_back(a);
    const Result r = embed(d.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(d.path() / "out/report.txt").find("\n" + note + "\n") != std::string::npos, c.noted) << args[0];
    EXPECT_EQ(r.err.find(note) != std::string::npos, c.noted) << r.err;
  }
}

// Charges that would embed nothing, or that a guess made wrong: a cell of
// carbon (formal charge 0 each) has no potential; Cr2SiO4's guess, Cr +6
// Si -4 O -2, puts anions 1.63 Angstrom apart, within their covalent radii's
// 1.11 + 0.66; the same charges given with --charge are the user's, and its
// real ones (Cr +2, Si +4) are not anions. Messages past the file name, or
// empty where the run succeeds; radii past the search's limits name the
// radius asked.
TEST(EmbedRun, ChargesAndRadiiRefused) {
  struct Case {
    std::string input;
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  const std::string cr = data("cr2sio4_by_hand.coord"), mgo = example("rocksalt_mgo.coord");
  const Case cases[] = {
      {data("diamond_c.coord"), {"--charges=formal", "--qm=2"}, 1,
       "every ion's charge is 0 (none written (--charges=formal): kestrin's formal charges and guess): nothing to "
       "embed; give the charges with --charge EL=Q"},
      {cr, {"--charges=guess", "--qm=2"}, 1,
       "--charges=guess makes anions of Si -4 and O -2, which are 1.6300 Angstrom apart, within the sum of their "
       "covalent radii, 1.7700: give the charges with --charge EL=Q"},
      {cr, {"--charges=guess", "--charge", "Cr=6", "--charge", "Si=-4", "--charge", "O=-2", "--qm=2"}, 0, ""},
      {cr, {"--charge", "Cr=2", "--charge", "Si=4", "--charge", "O=-2", "--qm=2"}, 0, ""},
      // Some 56,000 images within 50 Angstrom: more than kestrin's 50,000.
      {mgo, {"--qm=2.2", "--radius=50"}, 1,
       "the array is beyond kestrin's limits: more than 50000 images within 50 Angstrom; give a smaller --radius"},
      // The outermost shell within 12.5 lies at 2.106 sqrt 35 = 12.4593.
      {mgo, {"--qm=12.47", "--radius=12.5"}, 1,
       "the quantum region is larger than the array: --qm 12.47 reaches its outermost whole shell, at 12.4593 "
       "Angstrom; give a larger --radius"},
  };
  for (const Case& c : cases) {
    TempDir d;
    std::vector<std::string> args = {c.input, "-o", "out"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = embed(d.path(), args);
    EXPECT_EQ(r.status, c.status) << c.says << ": " << r.err;
    if (c.status != 0) {
      EXPECT_EQ(r.err, "kestrin-embed: " + c.input + ": " + c.says + "\n");
      EXPECT_FALSE(fs::exists(d.path() / "out")) << c.says;
    }
  }
}

// Rutile's 14 Angstrom array leaves zone 3 too few charges to meet every
// site to 1e-9 V: the refusal gives the misses and the remedy.
TEST(EmbedRun, FitThatMissesSaysWhatToChange) {
  TempDir d;
  const std::string rutile = example("rutile_tio2_hirshfeld.coord");
  const Result r = embed(d.path(), {rutile, "--qm=2.1", "--radius=14", "-o", "out"});
  EXPECT_EQ(r.status, 1);
  const std::string head = "kestrin-embed: " + rutile + ": the fit cannot meet its constraints (rank ";
  const std::string tail =
      " e Angstrom; a larger array (--radius) or a smaller zone 2 (--zone2) leaves it more charges to fit\n";
  EXPECT_EQ(r.err.rfind(head, 0), 0u) << r.err;
  ASSERT_GE(r.err.size(), tail.size());
  EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  EXPECT_FALSE(fs::exists(d.path() / "out"));
}

}  // namespace
}  // namespace kestrin::proc
