// report.txt's figures as a dict for Python: one key per figure line, its
// unit at the end of the name, in report.txt's units.
#pragma once

#include <pybind11/pybind11.h>

#include "embed/report.h"

namespace kestrin::python {

namespace py = pybind11;

py::dict report_dict(const embed::Report& r);

}  // namespace kestrin::python
