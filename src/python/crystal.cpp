// kestrin.read and the crystal it gives.
#include <cmath>

#include "python/arrays.h"
#include "python/bindings.h"
#include "structure/units.h"

namespace kestrin::python {

namespace {

// Ions keep their stored order, the centre first, so entry i here belongs with row i of
// positions_angstrom and entry i of charges.
std::vector<std::string> elements(const Source& s) {
  std::vector<std::string> el;
  for (const Ion& ion : s.reading.crystal.ions) el.push_back(ion.el);
  return el;
}

// Lengths stay in Bohr here, the core's unit; the property that calls this passes bohr_to_angstrom
// to rows_of, so the turn to Angstrom happens once, during the copy.
std::vector<std::array<double, 3>> positions(const Source& s) {
  std::vector<std::array<double, 3>> p;
  for (const Ion& ion : s.reading.crystal.ions) p.push_back(ion.xyz);
  return p;
}

}  // namespace

// Source is exposed as Crystal with no constructor, so Python gets one from read. Registering the
// type here is also what lets source_of recognise a crystal handed back to shell or embed. The
// array properties build a new array at each access: writing into one leaves the crystal as it
// was.
void bind_crystal(py::module_& m) {
  py::class_<Source>(m, "Crystal",
                     "A crystal as kestrin-import reads it: the centre first, the charges as kestrin takes "
                     "them from the file kestrin-import would write.")
      .def_readonly("name", &Source::name, "The name its messages give (the file as given).")
      .def_property_readonly("centre", [](const Source& s) { return s.reading.centre; },
                             "Which ion is the centre: 'ion 3 of the source, Co (site Co1)'.")
      .def_property_readonly("charge_source", [](const Source& s) { return s.reading.charges.source; },
                             "Where the charges came from, as kestrin-import's header says.")
      .def_property_readonly("warnings", [](const Source& s) { return s.reading.warnings; },
                             "kestrin-import's warnings for the same file and options.")
      .def_property_readonly("cluster", [](const Source& s) { return s.reading.crystal.cluster; },
                             "True for a structure without a cell.")
      .def_property_readonly("elements", [](const Source& s) { return texts_of(elements(s)); })
      .def_property_readonly(
          "positions_angstrom", [](const Source& s) { return rows_of(positions(s), bohr_to_angstrom); },
          "Cartesian positions, the centre first.")
      .def_property_readonly(
          "cell_angstrom",
          [](const Source& s) {
            // The cell holds its three lattice vectors by index, so c[0] becomes row 0 of the
            // array.
            const Cell& c = s.reading.crystal.cell;
            return rows_of({c[0], c[1], c[2]}, bohr_to_angstrom);
          },
          "The lattice vectors as rows (zero for a cluster).")
      .def_property_readonly("charges", [](const Source& s) { return array_of(s.reading.q); },
                             "Each ion's charge (e) as kestrin takes it.")
      .def("__len__", [](const Source& s) { return s.reading.crystal.ions.size(); })
      .def("__repr__", [](const Source& s) {
        // For a source named CoO.cif with 8 ions this reads "<kestrin.Crystal CoO.cif: 8 ions,
        // centre ion 3 of the source, Co (site Co1)>".
        return "<kestrin.Crystal " + s.name + ": " + std::to_string(s.reading.crystal.ions.size()) +
               " ions, centre " + s.reading.centre + ">";
      });

  // name is a parameter of its own, so it never lands in kw, where read_options would refuse it as
  // no reading keyword. Given a Crystal, source_of returns it as it stands: name is then not used,
  // and a reading keyword raises TypeError.
  m.def(
      "read",
      [](py::handle source, py::handle name, const py::kwargs& kw) { return source_of(source, kw, name); },
      py::arg("source"), py::kw_only(), py::arg("name") = py::none(),
      "Reads a crystal: a file name (CIF, POSCAR, XYZ or kestrin's structure file), an ase.Atoms or a "
      "pymatgen Structure. kestrin-import's reading options are keywords: format=, centre= (center=), "
      "charge={'Ce': 4} (or 'Ce=4' texts), charges='oxidation'|'formal'|'guess', occupancy=, merge_tol=, "
      "block=, species=[...], frame=. name= names it in messages and reports. Raises kestrin.Error.");
}

}  // namespace kestrin::python
