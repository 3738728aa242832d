#include "report/report.h"

#include <string_view>

#include "shell/shell.h"
#include "structure/structure.h"
#include "textio/record_writer.h"

namespace kestrin {

namespace {

std::string_view sym(const char el[2]) { return {el, 2}; }

}  // namespace

void report_open_step(const Structure& s) {
  open_report(169);
  write_record(Dest::report, 172, "(f12.6,6x,a,19x,a,10x,3a)", {1.0, "x y z", "q", "radius from ", sym(s.el[1])});
  write_record(Dest::console, 174, "(f12.6,6x,a,19x,a,10x,2a)", {1.0, "x y z", "q", "radius from ", sym(s.el[1])});
}

void report_body_step(const Structure& s, const Ligands& lig) {
  const double b = bohr_to_angstrom;
  for (int32_t k = 1; k <= lig.nlig; ++k) {
    const int32_t m = lig.ind[k];
    const double* rq = lig.rq[m];
    write_record_both(214, 216, "(3f12.6,f9.3,2x,a2,f9.3,i5)",
                      {b * rq[0], b * rq[1], b * rq[2], rq[3], sym(s.el[lig.jnd[m]]), b * lig.rr[m], k});
  }
  write_record_both(220, 221, "(a)", {"End"});
  write_record_both(222, 223, "(a)", {"$coordinates"});
  write_record_both(224, 225, "(a2,8x,3f20.10)", {sym(s.el[1]), 0.0, 0.0, 0.0});
  for (int32_t k = 1; k <= lig.nlig; ++k) {
    const int32_t m = lig.ind[k];
    const double* rq = lig.rq[m];
    write_record_both(229, 230, "(a2,8x,3f20.10,f9.2)", {sym(s.el[lig.jnd[m]]), rq[0], rq[1], rq[2], lig.rr[m]});
  }
  write_record_both(232, 233, "(a)", {"$end"});
  write_record_both(235, 236, "(a)", {"feff input"});
  for (int32_t k = 1; k <= lig.nlig; ++k) {
    const int32_t m = lig.ind[k];
    const double* rq = lig.rq[m];
    const int32_t j = lig.jnd[m];
    write_record_both(241, 243, "(3f12.6,i4,a2,f12.6,i4)",
                      {b * rq[0], b * rq[1], b * rq[2], int32_t{0}, sym(s.el[j]), b * lig.rr[m], j});
  }
  close_report(246);
}

}  // namespace kestrin
