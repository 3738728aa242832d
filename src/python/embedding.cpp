// kestrin.embed: kestrin-embed's whole run on a crystal, in process, with
// the program's checks, refusals and files.
#include <utility>

#include "embed/charge_checks.h"
#include "embed/check.h"
#include "embed/embedding_xyz.h"
#include "embed/load.h"
#include "embed/options.h"
#include "embed/run.h"
#include "python/arrays.h"
#include "python/bindings.h"
#include "python/report.h"

namespace kestrin::python {

using namespace pybind11::literals;

namespace {

// The words of Zone, as the report and the options name the zones.
constexpr const char* zone_words[] = {"qm", "boundary", "zone2", "zone3"};

// The source and the options stay beside the result because write() may have to make the embedding
// again for another code, long after embed() returned.
struct Run {
  Source source;
  std::vector<std::string> args;  // kestrin-embed's options as a command line
  embed::Embedding result;
};

// kestrin-embed's own parser on the options as a command line, so that a
// value it refuses raises its message; the operand and -o are placeholders
// (the crystal is read already, the directory given to write()).
embed::Options parse(const std::vector<std::string>& args) {
  // A copy is extended, so the caller's args never hold the placeholders and can be stored in Run
  // and added to later.
  std::vector<std::string> line = args;
  line.insert(line.end(), {"-o", ".", "crystal"});
  return embed::parse_options(line);
}

// Turns a crystal already read into an embedding: parse the options, load the reading, let the two
// refusals look at it, then embed. Both embed() and write() come through here, so a second run for
// another code meets the same checks as the first.
embed::Embedding run(const Source& s, const std::vector<std::string>& args) {
  embed::Options o = parse(args);
  // The words in args carry no reading options, so the parsed ones are replaced by those the
  // source was read with.
  o.read = s.options;
  // From here to the return no Python object may be touched; s, args and o are plain C++ values.
  // The lock comes back when this goes out of scope, by return or by exception, so before pybind11
  // turns the result or the error into a Python object.
  py::gil_scoped_release unlocked;
  // As program.cpp: a fault the steps find without a file is the input's.
  try {
    const embed::Loaded in = embed::load_reading(s.reading, s.options, o.neutralise, s.name);
    embed::refuse_chargeless(in);
    embed::refuse_guessed_anion_contacts(in);
    return embed::embed_crystal(in, o, s.name);
  } catch (cli::Error& e) {
    // The error is caught by reference and rethrown with a bare throw, so the file set here
    // travels with it and its type is kept. An error that already names a file, or whose status is
    // not bad input, passes unchanged.
    if (e.file.empty() && e.status == cli::status_input) e.file = s.name;
    throw;
  }
}

// The value's str(), so 2.5 gives "2.5" and a text gives itself; judging it is left to the option
// parser.
std::string text_of(py::handle v) { return py::str(v).cast<std::string>(); }

// None adds no word, which leaves the parser's own default in force. Option and value are joined
// in one word, so a value with a space or a leading dash cannot be split off: radius=12.5 gives
// "--radius=12.5".
void add(std::vector<std::string>& args, const char* option, py::handle v) {
  if (!v.is_none()) args.push_back(std::string(option) + "=" + text_of(v));
}

// Writes the keywords as command-line words. With qm=3.0, fit=False and ecp={'Mg': 'SDD'}, the
// rest left alone, the result is "--qm=3.0", "--no-fit", "--ecp=Mg=SDD".
std::vector<std::string> args_of(py::handle qm, py::handle boundary, py::handle zone2, py::handle radius, bool fit,
                                 py::handle seed, bool neutralise, py::handle code, py::handle method,
                                 py::handle mult, py::handle ecp) {
  std::vector<std::string> args;
  add(args, "--qm", qm);
  add(args, "--boundary", boundary);
  add(args, "--zone2", zone2);
  add(args, "--radius", radius);
  // The two bools are flags without a value, so a word appears only for a departure from the
  // default: fit=True and neutralise=False add nothing.
  if (!fit) args.push_back("--no-fit");
  add(args, "--seed", seed);
  if (neutralise) args.push_back("--neutralise");
  add(args, "--to", code);
  add(args, "--method", method);
  add(args, "--mult", mult);
  // Each entry becomes an option of its own, in the dict's order.
  if (!ecp.is_none())
    for (const auto& [el, name] : py::reinterpret_borrow<py::dict>(ecp))
      args.push_back("--ecp=" + text_of(el) + "=" + text_of(name));
  return args;
}

// Calls get with each centre's index and collects the results, in the order of embedding.xyz. The
// same index k serves written.pos, written.q, zones.of, array.ion and cluster.sites, so these must
// stay parallel. The element type is what get returns, hence get should return a value, not a
// reference.
template <class Get>
auto per_centre(const Run& r, Get get) {
  std::vector<decltype(get(std::size_t{0}))> v;
  for (std::size_t k = 0; k < r.result.written.pos.size(); ++k) v.push_back(get(k));
  return v;
}

// Without code and method the files made by embed() are written as they are, with no new
// computation. Otherwise the embedding is made again, and its files are written only once that run
// has succeeded, so a refusal there leaves dir untouched.
void write(const Run& r, const std::string& dir, py::handle code, py::handle method) {
  if (code.is_none() && method.is_none()) {
    py::gil_scoped_release unlocked;
    embed::write_embedding(dir, r.result.files);
    return;
  }
  // Another code's files: its defaults change the report too (the basis's
  // nuclear charges), so the whole run is made again with it.
  std::vector<std::string> args = r.args;
  // The new words go after the run's own, in the copy, so r.args stays as embed() set it. One
  // given without the other adds just its own word.
  add(args, "--to", code);
  add(args, "--method", method);
  // run() releases the lock and takes it back by itself, so the release below starts only after it
  // has returned; nesting the two would release a lock not held.
  const embed::Embedding e = run(r.source, args);
  py::gil_scoped_release unlocked;
  // The second embedding lives only for this call: the object's report, charges and files still
  // describe the first run.
  embed::write_embedding(dir, e.files);
}

// ASE is imported when this property is read, not with the module, so the rest of the embedding
// works without it. The positions need no scale here, as written.pos is in Angstrom already.
py::object qm_atoms(const Run& r) {
  const py::module_ ase = py::module_::import("ase");
  std::vector<std::string> el;
  std::vector<std::array<double, 3>> pos;
  std::vector<double> q;
  // zones.qm lists centre indices, so one k picks the element, the position and the charge of the
  // same centre, and the three lists stay in step.
  for (std::size_t k : r.result.zones.qm) {
    el.push_back(r.result.array.cluster.sites[k].el);
    pos.push_back(r.result.written.pos[k]);
    q.push_back(r.result.written.q[k]);
  }
  // The symbols go over as a plain list of str, the form ASE takes for one symbol per atom.
  py::list symbols;
  for (const std::string& s : el) symbols.append(s);
  return ase.attr("Atoms")("symbols"_a = symbols, "positions"_a = rows_of(pos), "charges"_a = array_of(q),
                           "pbc"_a = false);
}

}  // namespace

// Registers Run as Embedding, without a constructor, so Python gets one from embed(). The
// properties read the stored result and compute no physics again.
void bind_embedding(py::module_& m) {
  py::class_<Run>(m, "Embedding",
                  "kestrin-embed's embedded cluster: every centre of the array (the centre first, then "
                  "kestrin's order) as embedding.xyz keeps it, the report's figures, and its files.")
      .def_property_readonly(
          "positions_angstrom", [](const Run& r) { return rows_of(r.result.written.pos); },
          "Each centre's position about the centre ion, as embedding.xyz keeps it.")
      .def_property_readonly("charges", [](const Run& r) { return array_of(r.result.written.q); },
                             "Each centre's charge, e, fitted in zone 3, as embedding.xyz keeps it.")
      .def_property_readonly(
          "zones",
          [](const Run& r) {
            // The zone's enum value is used as an index into zone_words, so value 2 gives "zone2".
            // A change to the order or number of the Zone values needs the same change in that
            // table, or centres get the wrong word.
            return texts_of(per_centre(r, [&](std::size_t k) {
              return std::string(zone_words[static_cast<int>(r.result.zones.of[k])]);
            }));
          },
          "Each centre's zone: 'qm', 'boundary', 'zone2' (fixed charges), 'zone3' (fitted).")
      .def_property_readonly(
          "elements",
          [](const Run& r) { return texts_of(per_centre(r, [&](std::size_t k) { return r.result.array.cluster.sites[k].el; })); })
      .def_property_readonly(
          "ions", [](const Run& r) { return array_of(per_centre(r, [&](std::size_t k) { return r.result.array.ion[k] + 1; })); },
          "The crystal ion each centre images, from 1.")
      .def_property_readonly("report", [](const Run& r) { return report_dict(r.result.report); },
                             "report.txt's figures, each name ending in its unit.")
      .def_property_readonly("warnings", [](const Run& r) { return r.result.report.warnings; },
                             "report.txt's warnings, without 'warning: '.")
      .def_property_readonly("messages", [](const Run& r) { return r.result.messages; },
                             "The note: and warning: lines kestrin-embed prints on standard error.")
      .def_property_readonly("notes", [](const Run& r) { return r.result.report.notes; },
                             "report.txt's notes, without 'note: '.")
      .def_property_readonly(
          "files",
          [](const Run& r) {
            // A new dict at each access: changing it does not change what write() writes.
            py::dict d;
            for (const embed::OutFile& f : r.result.files) d[py::str(f.name)] = f.text;
            return d;
          },
          "The files write() writes: name -> text.")
      .def_property_readonly("qm_atoms", &qm_atoms,
                             "The quantum region as an ase.Atoms (positions Angstrom, charges e); needs ASE.")
      .def("write", &write, py::arg("dir"), py::kw_only(), py::arg("code") = py::none(),
           py::arg("method") = py::none(),
           "Writes kestrin-embed's files into dir (made when missing), none unless all; code= (and method=) "
           "another code's files, the embedding made again for it. Raises kestrin.Error.")
      .def("__len__", [](const Run& r) { return r.result.written.pos.size(); });

  // Only the crystal may be given by position, and qm has no default, so a call without it fails
  // with a TypeError before the body runs. Keywords not listed here fall into kw and are taken as
  // reading keywords.
  m.def(
      "embed",
      [](py::handle crystal, py::handle qm, py::handle boundary, py::handle zone2, py::handle radius, bool fit,
         py::handle seed, bool neutralise, py::handle code, py::handle method, py::handle mult, py::handle ecp,
         py::handle name, const py::kwargs& kw) {
        // The fields are filled in the order the steps need them, args, source, result; an
        // exception at any step means that Python gets no Embedding at all.
        Run r;
        r.args = args_of(qm, boundary, zone2, radius, fit, seed, neutralise, code, method, mult, ecp);
        parse(r.args);  // the options' faults before the reading's, as the program finds them
        r.source = source_of(crystal, kw, name, embed::cluster_refusal);
        r.result = run(r.source, r.args);
        return r;
      },
      py::arg("crystal"), py::kw_only(), py::arg("qm"), py::arg("boundary") = py::none(),
      py::arg("zone2") = py::none(), py::arg("radius") = py::none(), py::arg("fit") = true,
      py::arg("seed") = py::none(), py::arg("neutralise") = false, py::arg("code") = py::none(),
      py::arg("method") = py::none(), py::arg("mult") = py::none(), py::arg("ecp") = py::none(),
      py::arg("name") = py::none(),
      "kestrin-embed's embedding of the crystal (a kestrin.Crystal, or what kestrin.read takes, with its "
      "keywords). The keywords are kestrin-embed's options in Angstrom: qm=, boundary=, zone2=, radius=, "
      "fit=False for --no-fit, seed=, neutralise=, code= (--to), method=, mult=, ecp={'Mg': 'SDD'}. "
      "Raises kestrin.Error with the program's message.");
}

}  // namespace kestrin::python
