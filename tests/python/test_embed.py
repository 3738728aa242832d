# The module's embedding against kestrin-embed's own files for the same
# crystal and options, and its errors against the program's messages.
import pytest

from conftest import example, files_of, report_figure, rounds_to, run_embed

# (file, the program's options, the same as keywords)
CASES = [
    ("corundum_al2o3.cif", ["--charges=guess", "--qm", "2.0"], dict(charges="guess", qm=2.0)),
    ("spinel_mgal2o4.cif", ["--charges=guess", "--qm=2.0", "--boundary=1.5", "--to=nwchem", "--seed=7"],
     dict(charges="guess", qm=2.0, boundary=1.5, code="nwchem", seed=7)),
    ("rocksalt_mgo.coord", ["--qm=2.2", "--boundary=1", "--zone2=8", "--radius=14", "--ecp", "Mg=SDD"],
     dict(qm=2.2, boundary=1, zone2=8, radius=14, ecp={"Mg": "SDD"})),
]

# The report's dict key for each of report.txt's figure lines.
FIGURES = {
    "cell_charge_spread_e": "cell charge spread over its ions",
    "qm_radius_realised_angstrom": "quantum region radius (realised)",
    "boundary_radius_realised_angstrom": "boundary radius (realised)",
    "zone2_radius_angstrom": "zone 2 radius",
    "array_radius_angstrom": "array radius",
    "qm_ions": "quantum ions",
    "boundary_ions": "boundary ions",
    "zone2_ions": "zone 2 ions",
    "fitted_ions": "fitted ions",
    "centres": "centres in all",
    "rms_deviation_at_check_points_microvolt": "rms deviation at check points",
    "largest_deviation_at_zone1_sites_microvolt": "largest deviation at zone-1 sites",
    "rms_deviation_at_zone2_points_microvolt": "rms deviation at zone-2 points",
    "madelung_potential_at_the_centre_volt": "Madelung potential at the centre",
    "qm_charge_e": "quantum region charge",
    "point_charges": "point charges",
    "qm_nuclei_in_the_point_charges_hartree": "quantum nuclei in the point charges",
}


@pytest.mark.parametrize("name,args,keywords", CASES, ids=[c[0] for c in CASES])
def test_embedding_is_the_programs(kestrin, tmp_path, name, args, keywords):
    status, _ = run_embed([example(name), *args], tmp_path / "program")
    assert status == 0
    program = files_of(tmp_path / "program")

    e = kestrin.embed(example(name), **keywords)
    e.write(str(tmp_path / "module"))
    assert files_of(tmp_path / "module") == program
    assert e.files == program

    report = program["report.txt"]
    for key, line in FIGURES.items():
        assert rounds_to(e.report[key], report_figure(report, line)), key
    # embedding.xyz's rows: element, x, y, z, charge, zone word.
    rows = [line.split() for line in program["embedding.xyz"].splitlines()[2:]]
    assert list(e.elements) == [r[0] for r in rows]
    assert e.positions_angstrom.tolist() == [[float(x) for x in r[1:4]] for r in rows]
    assert e.charges.tolist() == [float(r[4]) for r in rows]
    words = {"qm": "qm", "boundary": "boundary", "fixed": "zone2", "fitted": "zone3"}
    assert list(e.zones) == [words[r[5]] for r in rows]


def test_another_codes_files_are_the_programs(kestrin, tmp_path):
    status, _ = run_embed([example("corundum_al2o3.cif"), "--charges=guess", "--qm=2.0", "--to=xtb"],
                          tmp_path / "program")
    assert status == 0
    e = kestrin.embed(kestrin.read(example("corundum_al2o3.cif"), charges="guess"), qm=2.0)
    e.write(str(tmp_path / "module"), code="xtb")
    assert files_of(tmp_path / "module") == files_of(tmp_path / "program")


# (the program's arguments, the same call's keywords): each raises the
# line kestrin-embed prints after its name, with its status.
ERRORS = [
    (["corundum_al2o3.cif", "--qm=2.0"], dict(qm=2.0)),
    (["corundum_al2o3.cif", "--qm=0.05", "--charges=guess"], dict(qm=0.05, charges="guess")),
    (["corundum_al2o3.cif", "--qm=2", "--charges=guess", "--zone2=1"], dict(qm=2, charges="guess", zone2=1)),
    (["corundum_al2o3.cif", "--qm=2", "--charges=sometimes"], dict(qm=2, charges="sometimes")),
    (["corundum_al2o3.cif", "--qm=2", "--charge", "Al=x"], dict(qm=2, charge="Al=x")),
    (["corundum_al2o3.cif", "--qm=2", "--charge", "Al=3"], dict(qm=2, charge={"Al": 3})),
    (["rocksalt_mgo.coord", "--qm=2.2", "--boundary=1"], dict(qm=2.2, boundary=1)),
    (["cluster_ce_caf2.coord", "--qm=2.2"], dict(qm=2.2)),
    (["no_such_file.cif", "--qm=2.2"], dict(qm=2.2)),
]


@pytest.mark.parametrize("args,keywords", ERRORS, ids=[" ".join(c[0]) for c in ERRORS])
def test_errors_are_the_programs(kestrin, tmp_path, args, keywords):
    status, stderr = run_embed([example(args[0]), *args[1:]], tmp_path / "out")
    assert status != 0
    line = stderr.splitlines()[0]
    assert line.startswith("kestrin-embed: ")
    with pytest.raises(kestrin.Error) as raised:
        kestrin.embed(example(args[0]), **keywords)
    assert str(raised.value) == line[len("kestrin-embed: "):]
    assert raised.value.status == status


def test_shell_is_kestrins_ligands(kestrin, tmp_path):
    import subprocess
    from conftest import BIN
    subprocess.run([str(BIN / "kestrin"), example("rocksalt_mgo.coord"), "8"], cwd=tmp_path, check=True,
                   capture_output=True)
    lines = (tmp_path / "ligands.dat").read_text().splitlines()
    first = next(i for i, line in enumerate(lines) if "radius from" in line) + 1
    rows = []
    for line in lines[first:]:
        w = line.split()
        if len(w) != 7 or not w[6].isdigit():
            break
        rows.append(w)
    s = kestrin.shell(example("rocksalt_mgo.coord"), 8.0)
    assert len(s) == len(rows)
    assert list(s.elements) == [r[4] for r in rows]
    assert [round(d, 3) for d in s.distances_angstrom] == [float(r[5]) for r in rows]
    assert s.offsets_angstrom.round(6).tolist() == [[float(x) for x in r[0:3]] for r in rows]
    assert s.charges.tolist() == [float(r[3]) for r in rows]
