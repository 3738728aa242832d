/*
 * Reads a crystal from what Python passes in. The reading keywords are rewritten as command-line
 * options and given to the same option code the programs use, so values meet the same checks.
 * read_source then takes either a path, read from disk, or a model object, converted under the
 * Python lock; both end in a Source with its options, name and reading.
 */
#include "python/source.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "cli/error.h"
#include "cli/options.h"
#include "python/models.h"

namespace kestrin::python {

namespace {

// A number as Python writes it (the shortest text that reads back as the
// same double), anything else as its str().
std::string text_of(py::handle v) {
  // Python's bool is a kind of int, so without this True would pass on as the text "True".
  if (py::isinstance<py::bool_>(v)) throw py::type_error("a reading option takes a number or a text, not a bool");
  return py::str(v).cast<std::string>();
}

// A keyword's values as the command line would give them, one per option.
std::vector<std::string> values_of(const std::string& key, py::handle v) {
  std::vector<std::string> out;
  // {'Ce': 4, 'O': -2} gives two values, "Ce=4" and "O=-2".
  if (key == "charge" && py::isinstance<py::dict>(v)) {
    for (const auto& [el, q] : py::reinterpret_borrow<py::dict>(v)) out.push_back(text_of(el) + "=" + text_of(q));
  } else if (key == "charge" && !py::isinstance<py::str>(v)) {
    // A text is kept out of this branch because iterating one gives its letters; 'Ce=4' goes whole
    // through the last branch.
    for (py::handle one : v) out.push_back(text_of(one));
  } else if (key == "species" && !py::isinstance<py::str>(v)) {
    // Species make one option, not several: ['Ce', 'O'] becomes "Ce,O".
    std::string list;
    for (py::handle one : v) list += (list.empty() ? "" : ",") + text_of(one);
    out.push_back(list);
  } else {
    out.push_back(text_of(v));
  }
  return out;
}

// merge_tol becomes "--merge-tol", and both spellings of the centre become "--centre".
std::string option_of(std::string key) {
  std::replace(key.begin(), key.end(), '_', '-');
  return "--" + (key == "center" ? std::string("centre") : key);
}

}  // namespace

bool is_read_keyword(const std::string& key) {
  return std::find(std::begin(read_keywords), std::end(read_keywords), key) != std::end(read_keywords);
}

crystalio::ReadOptions read_options(const py::kwargs& kw) {
  crystalio::ReadOptions o;
  for (const auto& [k, v] : kw) {
    const std::string key = k.cast<std::string>();
    if (!is_read_keyword(key)) throw py::type_error("unexpected keyword argument '" + key + "'");
    // None counts as not given, but only after the name was checked, so a misspelt keyword is
    // refused even with None.
    if (v.is_none()) continue;
    for (const std::string& value : values_of(key, v)) crystalio::take_read_option(o, {option_of(key), value});
  }
  // Runs once all options are in, so it sees the whole set whatever the order of the keywords.
  crystalio::check_read_options(o);
  return o;
}

Source read_source(py::handle source, const crystalio::ReadOptions& o, std::string name, const char* cluster_refusal) {
  Source s;
  s.options = o;
  if (py::isinstance<py::str>(source) || py::hasattr(source, "__fspath__")) {
    // fsdecode gives a str for path objects too, even one whose path is bytes. It is a Python
    // call, so it has to come before the lock is released.
    const std::string path = py::module_::import("os").attr("fsdecode")(source).cast<std::string>();
    s.name = name.empty() ? cli::shown_input(path) : name;
    py::gil_scoped_release unlocked;
    s.reading = crystalio::read_structure(o, path, cluster_refusal);
    return s;
  }
  s.name = name.empty() ? model_name(source) : name;
  std::optional<crystalio::Crystal> c;
  try {
    c = crystal_of_model(source);
  } catch (cli::Error& e) {
    // Here the name is added whatever the status; exceptions raised by Python itself are not
    // caught and pass through.
    if (e.file.empty()) e.file = s.name;
    throw;
  }
  if (!c) throw py::type_error("a crystal is a file name, an ase.Atoms or a pymatgen Structure");
  py::gil_scoped_release unlocked;
  // By now the model is a C++ crystal, so the source object is no longer needed and the lock can
  // go.
  s.reading = crystalio::prepare_structure(o, std::move(*c), s.name, cluster_refusal);
  return s;
}

}  // namespace kestrin::python
