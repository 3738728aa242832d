// Other programs' crystal models as kestrin's: an ase.Atoms or a pymatgen
// Structure read through their Python attributes (the GIL held), lengths
// turned from Angstrom to Bohr with kestrin's factor as its readers do.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>

#include "crystalio/crystal.h"

namespace kestrin::python {

namespace py = pybind11;

// The model's crystal, or none when `model` is neither. An ase.Atoms
// carries its charges as initial_charges (all zero: none); a pymatgen
// Structure its oxidation states (as a CIF's oxidation numbers: taken with
// charges="oxidation") and a "charge" site property (as a charge block).
// Throws cli::Error (no file named) for a model kestrin cannot take.
std::optional<crystalio::Crystal> crystal_of_model(py::handle model);

// The model's type for messages: "ase.Atoms", "pymatgen Structure".
std::string model_name(py::handle model);

}  // namespace kestrin::python
