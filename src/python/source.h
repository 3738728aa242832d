// A crystal for the Python module: a file read as kestrin-import reads it,
// or another program's model (an ase.Atoms, a pymatgen Structure) taken
// through the same centre and charge steps.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "crystalio/options.h"
#include "crystalio/read.h"

namespace kestrin::python {

namespace py = pybind11;

// A crystal as read, with the options it was read with (kestrin-embed's
// advice on a charged cell names them) and the name its messages give.
struct Source {
  crystalio::Reading reading;
  crystalio::ReadOptions options;
  std::string name;
};

// The keyword arguments that are reading options, as kestrin-import's
// command line spells them without "--" (merge_tol for --merge-tol).
inline constexpr const char* read_keywords[] = {"format", "centre", "center", "charge", "charges",
                                                "occupancy", "merge_tol", "block", "species", "frame"};

bool is_read_keyword(const std::string& key);

// The reading options among `kw` through kestrin-import's own parser: a
// value it cannot take throws its usage error (cli::Error, status 2).
// `charge` takes a dict {"Ce": 4} or "Ce=4" texts; `species` a list.
crystalio::ReadOptions read_options(const py::kwargs& kw);

// `source`: a file name (str or os.PathLike), an ase.Atoms or a pymatgen
// Structure. `name` (empty: the file's, or the model's type) names it in
// messages. With `cluster_refusal` a structure without a cell is refused.
// Throws cli::Error; the reading itself runs without the GIL.
Source read_source(py::handle source, const crystalio::ReadOptions& o, std::string name,
                   const char* cluster_refusal = nullptr);

}  // namespace kestrin::python
