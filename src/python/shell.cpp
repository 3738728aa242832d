// kestrin.shell: kestrin's images of a crystal's ions about its centre, in
// kestrin's order, searched in process as kestrin-embed searches them.
#include "cluster/cluster.h"
#include "embed/images.h"
#include "python/arrays.h"
#include "python/bindings.h"
#include "structure/units.h"

namespace kestrin::python {

namespace {

// The images, each a site of kestrin's cluster after its centre.
struct Shell {
  // Site 0 is the centre and the images follow from site 1.
  Cluster cluster;
  // The cutoff as the caller gave it, kept so that Python can read it back.
  double cutoff_bohr = 0.0;
};

// Works on its own copy of the crystal, so the charges set below do not reach the caller's Source,
// which other calls may share.
Shell search(const Source& s, double cutoff_bohr) {
  Crystal c = s.reading.crystal;
  // reading.q holds the charges as kestrin takes them, one per ion in the same order; the images
  // found below carry these.
  for (std::size_t i = 0; i < c.ions.size(); ++i) c.ions[i].q = s.reading.q[i];
  // The search touches C++ values only, so other Python threads may run meanwhile; the lock is
  // back before the result is converted.
  py::gil_scoped_release unlocked;
  try {
    // The same cutoff is passed in both units: 10 Bohr goes along with about 5.29 Angstrom.
    return {cluster_of(c, embed::search_images(c, cutoff_bohr, cutoff_bohr * bohr_to_angstrom)), cutoff_bohr};
  } catch (cli::Error& e) {
    // A bad-input error that names no file gets the source's name, so the Python message starts
    // with it; other errors pass unchanged.
    if (e.file.empty() && e.status == cli::status_input) e.file = s.name;
    throw;
  }
}

// Collects one value per image, starting at site 1 to leave out the centre, so site k lands in row
// k-1. The call on sites[0] only names the element type and is never run, and a cluster with no
// images gives an empty vector.
template <class Get>
auto per_image(const Shell& s, Get get) {
  std::vector<decltype(get(s.cluster.sites[0]))> v;
  for (std::size_t k = 1; k < s.cluster.sites.size(); ++k) v.push_back(get(s.cluster.sites[k]));
  return v;
}

}  // namespace

// Offsets are stored in Bohr and scaled on the way out, while dist goes out as it is, being in
// Angstrom already. Scaling both alike would make the distances disagree with the offsets.
void bind_shell(py::module_& m) {
  py::class_<Shell>(m, "Shell",
                    "The images within the cutoff of the centre, the centre itself left out, in kestrin's "
                    "order (ligands.dat's): row k-1 is the image of rank k.")
      .def_property_readonly("centre", [](const Shell& s) { return s.cluster.centre(); },
                             "The centre's element.")
      .def_readonly("cutoff_bohr", &Shell::cutoff_bohr)
      .def_property_readonly(
          "offsets_angstrom",
          [](const Shell& s) { return rows_of(per_image(s, [](const Site& x) { return x.bohr; }), bohr_to_angstrom); },
          "Each image's offset from the centre.")
      .def_property_readonly(
          "distances_angstrom", [](const Shell& s) { return array_of(per_image(s, [](const Site& x) { return x.dist; })); },
          "Each image's distance from the centre.")
      .def_property_readonly(
          "ions", [](const Shell& s) { return array_of(per_image(s, [](const Site& x) { return x.ion; })); },
          "The crystal ion each images, from 1 (the centre 1).")
      .def_property_readonly(
          "charges", [](const Shell& s) { return array_of(per_image(s, [](const Site& x) { return x.q; })); },
          "Each image's charge, e, as kestrin takes it.")
      .def_property_readonly(
          "elements", [](const Shell& s) { return texts_of(per_image(s, [](const Site& x) { return x.el; })); })
      .def("__len__", [](const Shell& s) { return s.cluster.ligands(); });

  // The Source that source_of returns is a temporary that lives until search has returned, so the
  // reference search holds stays valid. The reading needs the Python lock held, which search
  // releases only afterwards.
  m.def(
      "shell",
      [](py::handle crystal, double cutoff_bohr, py::handle name, const py::kwargs& kw) {
        return search(source_of(crystal, kw, name), cutoff_bohr);
      },
      py::arg("crystal"), py::arg("cutoff_bohr"), py::kw_only(), py::arg("name") = py::none(),
      "kestrin's coordination shell of the crystal (a kestrin.Crystal, or what kestrin.read takes, with its "
      "keywords): every image within cutoff_bohr of the centre. Raises kestrin.Error.");
}

}  // namespace kestrin::python
