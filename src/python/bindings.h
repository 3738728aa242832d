// The module's parts, each defining its classes and functions on `m`.
#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "python/source.h"

namespace kestrin::python {

namespace py = pybind11;

// kestrin.Error and the translation of cli::Error into it.
void bind_errors(py::module_& m);
// kestrin.Crystal and kestrin.read.
void bind_crystal(py::module_& m);
// kestrin.Shell and kestrin.shell.
void bind_shell(py::module_& m);
// kestrin.Embedding and kestrin.embed.
void bind_embedding(py::module_& m);

// The crystal a function was given: a kestrin.Crystal as it stands, else
// `source` read with the reading keywords among `kw` (any other keyword is
// refused). `name` (None: the source's own) names it in messages.
Source source_of(py::handle source, const py::kwargs& kw, py::handle name, const char* cluster_refusal = nullptr);

}  // namespace kestrin::python
