# Many crystals on a Dask cluster: each worker embeds its CIFs in process
# and writes their files; a bad CIF comes back as its message, the others
# unaffected.
import pathlib

import pytest

from conftest import example, files_of, run_embed

distributed = pytest.importorskip("distributed")


def crystals(directory):
    """21 CIFs: the corundum example with its cell scaled by up to 1 % (its second shell, 1.97 Angstrom, stays within --qm 2), and one that is no CIF."""
    text = pathlib.Path(example("corundum_al2o3.cif")).read_text()
    paths = []
    for k in range(20):
        scale = 1 + 0.0005 * k
        scaled = text.replace("_cell_length_a 4.7602(4)", f"_cell_length_a {4.7602 * scale:.5f}")
        scaled = scaled.replace("_cell_length_b 4.7602(4)", f"_cell_length_b {4.7602 * scale:.5f}")
        scaled = scaled.replace("_cell_length_c 12.9933(17)", f"_cell_length_c {12.9933 * scale:.5f}")
        p = directory / f"corundum_{k:02d}.cif"
        p.write_text(scaled)
        paths.append(str(p))
    bad = directory / "broken.cif"
    bad.write_text("data_broken\n_cell_length_a 4.76\n")
    paths.insert(7, str(bad))
    return paths


def test_many_crystals_on_a_local_cluster(tmp_path):
    def embed_one(path, out):
        import kestrin
        try:
            e = kestrin.embed(path, charges="guess", qm=2.0)
            e.write(out)
            return {"path": path, "report": e.report}
        except kestrin.Error as error:
            return {"path": path, "error": str(error)}

    paths = crystals(tmp_path)
    (tmp_path / "out").mkdir()
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        futures = [client.submit(embed_one, p, str(tmp_path / "out" / pathlib.Path(p).stem), pure=False)
                   for p in paths]
        results = client.gather(futures)

    failed = [r for r in results if "error" in r]
    status, stderr = run_embed([paths[7], "--charges=guess", "--qm=2.0"], tmp_path / "program_bad")
    assert status == 1
    assert failed == [{"path": paths[7], "error": stderr.splitlines()[0][len("kestrin-embed: "):]}]
    done = [r for r in results if "report" in r]
    assert len(done) == 20
    # The cells differ only in scale: every embedding has the same zones.
    assert {r["report"]["qm_ions"] for r in done} == {7}
    # Two of them against the program itself.
    for k in (0, 19):
        path = paths[k + (k >= 7)]
        assert run_embed([path, "--charges=guess", "--qm=2.0"], tmp_path / f"program_{k}")[0] == 0
        assert files_of(tmp_path / "out" / pathlib.Path(path).stem) == files_of(tmp_path / f"program_{k}")
