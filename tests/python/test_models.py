# An ase.Atoms and a pymatgen Structure read from a CIF embed as the CIF
# itself does through kestrin-embed. Their ions come in another order, so
# the centre is named by its index in each, and the arrays compared as sets
# of (distance, element, charge) and by the report's figures.
import numpy as np
import pytest

from conftest import SOURCE, example, files_of, report_figure, rounds_to, run_embed

# Two crystals both ASE and pymatgen read as kestrin-import does (the spinel
# example's origin choice 2 neither takes as given).
CIFS = [example("corundum_al2o3.cif"), str(SOURCE / "tests" / "embed" / "data" / "ceo2_fluorite.cif")]
FIGURES = {
    "qm_ions": "quantum ions",
    "centres": "centres in all",
    "array_radius_angstrom": "array radius",
    "madelung_potential_at_the_centre_volt": "Madelung potential at the centre",
    "qm_charge_e": "quantum region charge",
    "qm_nuclei_in_the_point_charges_hartree": "quantum nuclei in the point charges",
}


def first_image_index(cell, positions, at):
    """The index of the ion at `at` (Angstrom) modulo the cell."""
    frac = np.linalg.solve(np.asarray(cell).T, (np.asarray(positions) - at).T).T
    off = np.abs(frac - np.round(frac)).max(axis=1)
    return int(np.argmin(off))


def ase_of(path):
    import ase.io
    return ase.io.read(path)


def pymatgen_of(path):
    import warnings
    from pymatgen.core import Structure
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return Structure.from_file(path)


def cell_and_positions(model):
    if hasattr(model, "get_positions"):
        return model.cell.array, model.get_positions()
    return model.lattice.matrix, np.array([s.coords for s in model.sites])


def signature(e):
    """(distance, element) sorted, and the charges in that order."""
    d = np.round(np.linalg.norm(e.positions_angstrom, axis=1), 6)
    order = sorted(range(len(d)), key=lambda k: (d[k], e.elements[k], e.charges[k]))
    return [(d[k], e.elements[k]) for k in order], e.charges[order]


@pytest.mark.parametrize("cif", CIFS, ids=["corundum", "ceo2"])
@pytest.mark.parametrize("convert", [ase_of, pymatgen_of], ids=["ase", "pymatgen"])
def test_model_embeds_as_its_cif(kestrin, tmp_path, cif, convert):
    status, _ = run_embed([cif, "--charges=guess", "--qm=2.0"], tmp_path / "program")
    assert status == 0
    report = files_of(tmp_path / "program")["report.txt"]
    from_file = kestrin.embed(cif, charges="guess", qm=2.0)

    model = convert(cif)
    cell, positions = cell_and_positions(model)
    centre = kestrin.read(cif, charges="guess").positions_angstrom[0]
    i = first_image_index(cell, positions, centre)
    e = kestrin.embed(model, charges="guess", centre=i + 1, qm=2.0)
    for key, line in FIGURES.items():
        assert rounds_to(e.report[key], report_figure(report, line)), key
    sites, charges = signature(e)
    file_sites, file_charges = signature(from_file)
    assert sites == file_sites
    # The fit meets the same constraints from another order of the rows: the
    # charges agree to well within the 1e-5 e that kestrin-import writes.
    assert np.abs(charges - file_charges).max() < 1e-5


def test_ase_charges_are_its_initial_charges(kestrin):
    atoms = ase_of(example("corundum_al2o3.cif"))
    atoms.set_initial_charges([3.0 if s == "Al" else -2.0 for s in atoms.get_chemical_symbols()])
    c = kestrin.read(atoms)
    assert c.charges.tolist() == [3.0 if s == "Al" else -2.0 for s in c.elements]


def test_model_faults_raise_with_the_models_name(kestrin):
    atoms = ase_of(example("corundum_al2o3.cif"))
    atoms.pbc = [True, True, False]
    with pytest.raises(kestrin.Error) as raised:
        kestrin.read(atoms, charges="guess")
    assert str(raised.value) == ("ase.Atoms: periodic along some axes only: kestrin takes a crystal (periodic along "
                                 "a, b and c) or a cluster")
    with pytest.raises(TypeError):
        kestrin.read(42)


def test_qm_atoms_are_the_quantum_region(kestrin, tmp_path):
    e = kestrin.embed(example("corundum_al2o3.cif"), charges="guess", qm=2.0)
    atoms = e.qm_atoms
    lines = e.files["qm.xyz"].splitlines()
    assert len(atoms) == int(lines[0])
    assert atoms.get_chemical_symbols() == [line.split()[0] for line in lines[2:]]
    assert atoms.get_positions().tolist() == [[float(x) for x in line.split()[1:4]] for line in lines[2:]]
