// numpy arrays from the core's vectors, copied: the object they come from
// may go before the array does.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <string>
#include <vector>

namespace kestrin::python {

namespace py = pybind11;

template <class T>
py::array_t<T> array_of(const std::vector<T>& v) {
  py::array_t<T> a(static_cast<py::ssize_t>(v.size()));
  auto w = a.template mutable_unchecked<1>();
  for (std::size_t i = 0; i < v.size(); ++i) w(static_cast<py::ssize_t>(i)) = v[i];
  return a;
}

// n rows of three.
inline py::array_t<double> rows_of(const std::vector<std::array<double, 3>>& v, double scale = 1.0) {
  py::array_t<double> a({static_cast<py::ssize_t>(v.size()), py::ssize_t{3}});
  auto w = a.mutable_unchecked<2>();
  for (std::size_t i = 0; i < v.size(); ++i)
    for (py::ssize_t j = 0; j < 3; ++j) w(static_cast<py::ssize_t>(i), j) = v[i][static_cast<std::size_t>(j)] * scale;
  return a;
}

// Texts as a numpy array of str.
inline py::array texts_of(const std::vector<std::string>& v) {
  py::list l;
  for (const std::string& s : v) l.append(s);
  return py::module_::import("numpy").attr("array")(l, py::arg("dtype") = "str");
}

}  // namespace kestrin::python
