#include "report/report.h"

#include <string_view>

#include "report/layout.h"

#include "shell/shell.h"
#include "structure/structure.h"
#include "textio/locations.h"
#include "textio/record_writer.h"

namespace kestrin {

namespace {

// The header's first field: "1.000000" heads every ligands.dat.
constexpr double header_lead = 1.0;
// The feff line's fourth field: the same 0 on every line.
constexpr int32_t feff_zero = 0;

// Calls line(k, m) for the ranks k = 1..nlig, m being the entry of rank k.
template <class F>
void by_rank(const Ligands& lig, F line) {
  for (int32_t k = 1; k <= lig.nlig; ++k) line(k, lig.ind[k]);
}

}  // namespace

void report_open_step(const Structure& s, const LineReader& structure_file) {
  open_report(loc::open_report, structure_file);
  write_record(Dest::report, loc::report_header, layout::header,
               {header_lead, "x y z", "q", "radius from ", sym(s.el[1])});
  write_record(Dest::console, loc::console_header, layout::console_header,
               {header_lead, "x y z", "q", "radius from ", sym(s.el[1])});
}

void report_body_step(const Structure& s, const Ligands& lig) {
  const double b = bohr_to_angstrom;
  by_rank(lig, [&](int32_t k, int32_t m) {
    const double* rq = lig.rq[m];
    write_record_both(loc::report_charge, loc::console_charge, layout::charge::line,
                      {b * rq[0], b * rq[1], b * rq[2], rq[3], sym(s.el[lig.jnd[m]]), b * lig.rr[m], k});
  });
  write_record_both(loc::report_end, loc::console_end, layout::text, {"End"});
  write_record_both(loc::report_coor_title, loc::console_coor_title, layout::text, {"$coordinates"});
  // The centre ion, at its own origin.
  write_record_both(loc::report_centre, loc::console_centre, layout::coord::centre,
                    {sym(s.el[1]), 0.0, 0.0, 0.0});
  by_rank(lig, [&](int32_t, int32_t m) {
    const double* rq = lig.rq[m];
    write_record_both(loc::report_coor, loc::console_coor, layout::coord::line,
                      {sym(s.el[lig.jnd[m]]), rq[0], rq[1], rq[2], lig.rr[m]});
  });
  write_record_both(loc::report_coor_end, loc::console_coor_end, layout::text, {"$end"});
  write_record_both(loc::report_feff_title, loc::console_feff_title, layout::text, {"feff input"});
  by_rank(lig, [&](int32_t, int32_t m) {
    const double* rq = lig.rq[m];
    const int32_t j = lig.jnd[m];
    write_record_both(loc::report_feff, loc::console_feff, layout::feff::line,
                      {b * rq[0], b * rq[1], b * rq[2], feff_zero, sym(s.el[j]), b * lig.rr[m], j});
  });
  close_report(loc::close_report);
}

}  // namespace kestrin
