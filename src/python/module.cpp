// The Python module kestrin: the programs' own reading, shell search and
// embedding called in process, their errors raised as kestrin.Error.
#include <pybind11/pybind11.h>

#include "cli/error.h"
#include "python/bindings.h"

#ifndef KESTRIN_VERSION
#define KESTRIN_VERSION "unknown"
#endif

namespace kestrin::python {

namespace {

// The exception type, made once with the module and kept for the
// translator (a module is never unloaded).
PyObject* error_type = nullptr;

}  // namespace

void bind_errors(py::module_& m) {
  error_type = PyErr_NewExceptionWithDoc(
      "kestrin.Error",
      "What stops a kestrin step, with the one line the program prints after its name: str(e) is "
      "'file: message' (no file part when the step names none), e.file the file or None, e.status the "
      "program's exit status (1 bad input, 2 bad usage).",
      PyExc_Exception, nullptr);
  m.attr("Error") = py::handle(error_type);
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const cli::Error& e) {
      py::object exc = py::handle(error_type)(cli::error_line(e));
      exc.attr("status") = e.status;
      exc.attr("file") = e.file.empty() ? py::object(py::none()) : py::object(py::str(e.file));
      PyErr_SetObject(error_type, exc.ptr());
    }
  });
}

Source source_of(py::handle source, const py::kwargs& kw, py::handle name, const char* cluster_refusal) {
  if (py::isinstance<Source>(source)) {
    if (py::len(kw) > 0) throw py::type_error("reading options go to kestrin.read, not with a kestrin.Crystal");
    return source.cast<Source>();
  }
  const crystalio::ReadOptions o = read_options(kw);
  return read_source(source, o, name.is_none() ? std::string() : name.cast<std::string>(), cluster_refusal);
}

}  // namespace kestrin::python

PYBIND11_MODULE(kestrin, m) {
  using namespace kestrin::python;
  m.doc() =
      "kestrin in process: crystals read as kestrin-import reads them, kestrin's shell search, and "
      "kestrin-embed's embedded clusters, with the programs' own code and messages.";
  m.attr("__version__") = KESTRIN_VERSION;
  bind_errors(m);
  bind_crystal(m);
  bind_shell(m);
  bind_embedding(m);
}
