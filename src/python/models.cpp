/*
 * Turns an ase.Atoms or a pymatgen Structure into a crystalio::Crystal by asking the object for
 * its attributes, so neither package is needed to build or import the module. crystal_of_model
 * picks the reader by the attributes present; each reader fills cell and ions through cell_of and
 * bohr_of, which turn lengths to Bohr. Ions keep the model's order, and a model that cannot be
 * taken raises InputError without a file, to which the caller adds the name.
 */
#include "python/models.h"

#include <cmath>
#include <string>

#include "cli/error.h"
#include "lattice/lattice.h"
#include "structure/units.h"

namespace kestrin::python {

namespace {

using crystalio::InputError;

bool is_ase(py::handle m) {
  return py::hasattr(m, "get_positions") && py::hasattr(m, "get_chemical_symbols") && py::hasattr(m, "pbc");
}

bool is_pymatgen(py::handle m) { return py::hasattr(m, "lattice") && py::hasattr(m, "sites"); }

// Takes any iterable row of at least three numbers. Dividing by the Angstrom in a Bohr makes 1
// Angstrom about 1.89 Bohr.
Vec3 bohr_of(py::handle row) {
  Vec3 v{};
  const py::list xyz = py::list(py::reinterpret_borrow<py::object>(row));
  for (int j = 0; j < 3; ++j) v[j] = xyz[j].cast<double>() / bohr_to_angstrom;
  return v;
}

// tolist() turns the numpy matrix into nested Python lists; its rows are the lattice vectors.
Cell cell_of(py::handle rows) {
  const py::list r = py::list(rows.attr("tolist")());
  if (r.size() != 3) throw InputError("the cell is not three lattice vectors");
  Cell c{};
  for (std::size_t i = 0; i < 3; ++i) c[i] = bohr_of(r[i]);
  return c;
}

crystalio::Crystal from_ase(py::handle atoms) {
  crystalio::Crystal c;
  c.format = "ase.Atoms";
  const py::list pbc = py::list(atoms.attr("pbc").attr("tolist")());
  // Counts the periodic axes: 3 is a crystal, 0 a cluster, and a slab with pbc (True, True, False)
  // counts 2 and is refused.
  long periodic = 0;
  for (py::handle p : pbc) periodic += p.cast<bool>();
  if (periodic != 0 && periodic != 3)
    throw InputError("periodic along some axes only: kestrin takes a crystal (periodic along a, b and c) or a cluster");
  c.cluster = periodic == 0;
  if (!c.cluster) {
    c.cell = cell_of(atoms.attr("cell").attr("array"));
    // A left-handed cell has a negative determinant and passes.
    if (!(determinant(c.cell) != 0.0)) throw InputError("the lattice vectors span no volume");
  }
  const py::list symbols = atoms.attr("get_chemical_symbols")();
  const py::list positions = atoms.attr("get_positions")().attr("tolist")();
  // ASE gives every ion a zero initial charge unless told one: all zero
  // reads as none given.
  py::list charges;
  bool charged = false;
  if (atoms.attr("has")("initial_charges").cast<bool>()) {
    charges = atoms.attr("get_initial_charges")().attr("tolist")();
    for (py::handle q : charges) charged = charged || q.cast<double>() != 0.0;
  }
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    Ion ion;
    ion.el = symbols[i].cast<std::string>();
    ion.xyz = bohr_of(positions[i]);
    // One non-zero charge makes all of them count: with 0, 2 and -2 the first ion gets an explicit
    // charge of 0, not none.
    if (charged) ion.q = charges[i].cast<double>();
    c.ions.push_back(ion);
  }
  return c;
}

crystalio::Crystal from_pymatgen(py::handle s) {
  crystalio::Crystal c;
  c.format = "pymatgen Structure";
  c.cell = cell_of(s.attr("lattice").attr("matrix"));
  if (!(determinant(c.cell) != 0.0)) throw InputError("the lattice vectors span no volume");
  const py::list sites = s.attr("sites");
  for (std::size_t i = 0; i < sites.size(); ++i) {
    const py::handle site = sites[i];
    // This must come before specie is read, since pymatgen raises an AttributeError for specie on
    // a disordered site.
    if (!site.attr("is_ordered").cast<bool>())
      throw InputError("site " + std::to_string(i + 1) + " (" + site.attr("species_string").cast<std::string>() +
                       ") is disordered: kestrin takes one element per site");
    const py::object specie = site.attr("specie");
    Ion ion;
    ion.el = specie.attr("symbol").cast<std::string>();
    ion.xyz = bohr_of(site.attr("coords").attr("tolist")());
    // A plain Element may have no oxi_state, hence the default of None, which leaves ion.ox unset.
    // The oxidation state and the charge property are kept apart, so an ion may carry both.
    const py::object ox = py::getattr(specie, "oxi_state", py::none());
    if (!ox.is_none()) ion.ox = ox.cast<double>();
    const py::dict props = site.attr("properties");
    if (props.contains("charge") && !props["charge"].is_none()) ion.q = props["charge"].cast<double>();
    c.ions.push_back(ion);
  }
  return c;
}

}  // namespace

std::optional<crystalio::Crystal> crystal_of_model(py::handle model) {
  if (is_ase(model)) return from_ase(model);
  if (is_pymatgen(model)) return from_pymatgen(model);
  return std::nullopt;
}

// Anything that is not an ase.Atoms gets the second name, so the answer means something only for a
// model that crystal_of_model accepts.
std::string model_name(py::handle model) { return is_ase(model) ? "ase.Atoms" : "pymatgen Structure"; }

}  // namespace kestrin::python
