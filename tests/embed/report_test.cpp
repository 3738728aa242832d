// report.txt in process, byte for byte, from a hand-made report: every
// figure in its line, format and unit, then the notes and warnings.
#include "embed/report.h"

#include <gtest/gtest.h>

namespace kestrin::embed {
namespace {

// The figures are chosen by hand and mostly differ from one another, so that two fields swapped in
// the text would show. Fields not set here keep Report's defaults, which the expected text also
// pins: boundary width 0, 1000 check points, 250 zone-2 points, a fit made and no charge spread.
Report made() {
  Report r;
  r.source = "mgo.coord";
  r.centre = "ion 1 (Mg)";
  r.charges = "the file's charge block";
  r.qm_radius = 2.2;
  r.qm_shell = 2.106;
  r.boundary_shell = 2.978;
  r.zone2_radius = 6.5;
  r.zone2_shell = 6.4;
  r.array_radius = 12.459;
  r.asked_radius = 12.5;
  // Quantum, boundary, zone 2 and fitted ions, then their sum: 7 + 12 + 500 + 9000 = 9519.
  r.counts = {7, 12, 500, 9000, 9519};
  // A rank below the constraints prints as "507 of 511"; report_text adds no note of its own about
  // it, so an explanation has to come in through notes.
  r.rank = 507;
  r.constraints = 511;
  r.fit_miss = 2.5e-10;
  r.seed = 20000;
  r.points.at_points = {2.5e-7, 1.25e-6};  // volts: 0.25 and 1.25 microvolt
  // An exact zero prints as plain 0, and 3e-10 V times 1e6 as 0.0003 microvolt.
  r.points.at_sites = {0.0, 3e-10};
  r.points.at_zone2 = {1e-6, 4e-6};
  r.points.total_charge = 1e-13;
  r.points.dipole = 2.5e-12;
  r.points.ewald_bound = 1e-12;
  // The boundary ions count as point charges here, as the note below says: 9519 centres less the 7
  // quantum ions leave 9512. Their total of +10 balances the quantum region's -10.
  r.points.charges = 9512;
  r.points.charges_total = 10;
  r.points.nuclear_energy = -1.5;
  // Size, ion, distance from the centre, then the charge before and after: -2 + 0.125 = -1.875.
  r.change = {0.125, "O (cell ion 5)", 12.0, -2.0, -1.875};
  r.madelung = -23.8939;
  // A charge other than zero is what brings in the note on Ewald's zero.
  r.qm_charge = -10;
  r.notes = {"the boundary ions are written as point charges"};
  r.warnings = {"a warning"};
  return r;
}

// Ends in a line break because it is joined into the expected text as a whole line, ahead of the
// report's own notes.
const std::string ewald_note =
    "note: potentials are Ewald's, whose zero is the cell average of the neutral infinite crystal; it shifts the "
    "energies of a charged quantum region\n";

TEST(ReportText, EveryFigureInItsLine) {
  const std::string want =
      "structure: mgo.coord\n"
      "centre: ion 1 (Mg)\n"
      "charges: the file's charge block\n"
      "cell charge spread over its ions: 0 e\n"
      "quantum region radius: 2.2 Angstrom\n"
      "quantum region radius (realised): 2.106 Angstrom\n"
      "boundary width: 0 Angstrom\n"
      "boundary radius (realised): 2.978 Angstrom\n"
      "zone 2 radius: 6.5 Angstrom\n"
      "zone 2 radius (realised): 6.4 Angstrom\n"
      "array radius: 12.459 Angstrom\n"
      "array radius (asked): 12.5 Angstrom\n"
      "quantum ions: 7\n"
      "boundary ions: 12\n"
      "zone 2 ions: 500\n"
      "fitted ions: 9000\n"
      "centres in all: 9519\n"
      "fit: yes\n"
      "fit rank: 507 of 511\n"
      "fit's largest miss at a site: 2.5e-10 V\n"
      "check points: 1000\n"
      "check seed: 20000\n"
      "check points' region: the quantum region's sphere, 0 to 2.2 Angstrom from the centre, 0.1 Angstrom clear of "
      "every ion\n"
      "rms deviation at check points: 0.25 microvolt\n"
      "largest deviation at check points: 1.25 microvolt\n"
      "zone-1 sites: the quantum and boundary ions' positions, each site's own ion left out\n"
      "rms deviation at zone-1 sites: 0 microvolt\n"
      "largest deviation at zone-1 sites: 0.0003 microvolt\n"
      "zone-2 points: 250\n"
      "zone-2 points' region: the quantum region's radius to zone 2's, 2.2 to 6.5 Angstrom from the centre, 0.1 "
      "Angstrom clear of every ion\n"
      "rms deviation at zone-2 points: 1 microvolt\n"
      "largest deviation at zone-2 points: 4 microvolt\n"
      "total charge: 1e-13 e\n"
      "dipole: 2.5e-12 e Angstrom\n"
      "largest change of a fitted charge: 0.125 e\n"
      "largest change of a fitted charge at: O (cell ion 5), 12.000000 Angstrom from the centre: -2 e to -1.875 e\n"
      "Madelung potential at the centre: -23.893900000 V\n"
      "Ewald error bound: 1e-06 microvolt\n"
      "quantum region charge: -10.000000000 e\n"
      "point charges: 9512\n"
      "point charges' total: 10.000000000 e\n"
      "nuclear charges: atomic numbers\n"
      "quantum nuclei in the point charges: -1.5000000000 Eh\n" +
      ewald_note +
      "note: the boundary ions are written as point charges\n"
      "warning: a warning\n";
  // Comparing the whole text fixes the order of the lines too: figures, then report_text's own
  // note, then the caller's notes, then the warnings.
  EXPECT_EQ(report_text(made()), want);
}

// Without the fit there is no rank; without an asked radius, the default's
// bound; a spread charge and a core taken off the nuclei each say so; a
// neutral quantum region has no note on Ewald's zero.
TEST(ReportText, NoFitSpreadChargeAndCores) {
  // Starts from the same report and changes just the fields under test, so the other lines stay as
  // in the test above.
  Report r = made();
  r.fitted = false;
  r.remainder = 2;
  r.asked_radius = 0;
  r.qm_charge = 0;
  r.nuclei = {"Sr 10"};
  // With the caller's notes and warnings gone, whatever note remains was made by report_text
  // itself.
  r.notes.clear();
  r.warnings.clear();
  const std::string text = report_text(r);
  // The line breaks at both ends of the searched text make it match a whole line, not part of a
  // longer one.
  EXPECT_NE(text.find("\ncell charge spread over its ions: 2 e\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\narray radius (asked): none, the default of at most 10000 centres\n"), std::string::npos)
      << text;
  // Three neighbouring lines in one search: nothing may stand between "fit: no" and the check
  // points, so both the rank and the fit's largest miss must be absent.
  EXPECT_NE(text.find("\ncentres in all: 9519\nfit: no (--no-fit)\ncheck points: 1000\n"), std::string::npos) << text;
  // Strontium's 38 less the 28 core electrons of def2-ECP leaves 10.
  EXPECT_NE(text.find("\nnuclear charges: atomic numbers, but Sr 10 (def2-ECP's core taken off)\n"), std::string::npos)
      << text;
  // Takes everything from the first note to the end, so an Ewald note before it or a warning after
  // it would fail. If no note is found, npos + 1 wraps to 0 and the whole report is compared,
  // which fails without throwing.
  EXPECT_EQ(text.substr(text.find("\nnote: ") + 1), "note: the cell's charge was spread evenly over its ions\n");
  // The messages are the same notes as separate strings, without line breaks.
  EXPECT_EQ(report_messages(r), (std::vector<std::string>{"note: the cell's charge was spread evenly over its ions"}));
}

}  // namespace
}  // namespace kestrin::embed
