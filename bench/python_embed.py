"""The module kestrin against the program, and many crystals on Dask.

1. One embedding of corundum (examples/, --charges=guess --qm 2) through
   kestrin.embed(...).write(dir), timed as the call in a running interpreter
   and as a fresh interpreter's whole process, against the kestrin-embed
   process on the same crystal, alternating, median of RUNS runs each
   (target: the module within 5 % of the program).
2. 100 CIFs (corundum with its cell scaled by up to 5 %) embedded and
   written on a LocalCluster of 1, 2 and 4 single-threaded worker processes:
   crystals per second (target: 1.7x with 2 workers, 3x with 4, where the
   machine has the cores).

Usage: /usr/bin/python3 bench/python_embed.py [BUILD_DIR]   (default build/release)
Environment: RUNS (default 9), CRYSTALS (default 100), WORKERS (default "1 2 4").
"""
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

root = pathlib.Path(__file__).resolve().parent.parent
build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else root / "build" / "release").resolve()
module_dir = build / "python"
program = build / "kestrin-embed"
example = root / "examples" / "corundum_al2o3.cif"
runs = int(os.environ.get("RUNS", "9"))
count = int(os.environ.get("CRYSTALS", "100"))
workers = [int(w) for w in os.environ.get("WORKERS", "1 2 4").split()]
env = dict(os.environ, PYTHONPATH=str(module_dir), OMP_NUM_THREADS="1")


def timed(cmd):
    t = time.perf_counter()
    subprocess.run(cmd, check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - t


def one_embedding(work):
    # In a running interpreter (numpy, which the result's arrays need,
    # already imported), as a script or notebook calls it; and in a fresh one.
    call = (f"import time, numpy, kestrin; t = time.perf_counter(); "
            f"kestrin.embed({str(example)!r}, charges='guess', qm=2.0).write({str(work / 'call')!r}); "
            f"print(time.perf_counter() - t)")
    fresh = (f"import kestrin; kestrin.embed({str(example)!r}, charges='guess', qm=2.0)"
             f".write({str(work / 'fresh')!r})")
    calls, module, proc = [], [], []
    for _ in range(runs):
        out = subprocess.run([sys.executable, "-c", call], check=True, env=env, capture_output=True, text=True)
        calls.append(float(out.stdout))
        module.append(timed([sys.executable, "-c", fresh]))
        proc.append(timed([str(program), str(example), "--charges=guess", "--qm=2.0", "-o", str(work / "program")]))
    c, m, p = statistics.median(calls), statistics.median(module), statistics.median(proc)
    print(f"one embedding: the call {c * 1e3:.0f} ms, a fresh interpreter {m * 1e3:.0f} ms, the program "
          f"{p * 1e3:.0f} ms; call/program {c / p:.3f}, fresh/program {m / p:.3f} (medians of {runs})")


def crystals(directory):
    text = example.read_text()
    paths = []
    for k in range(count):
        scale = 1 + 0.05 * k / count
        scaled = text
        for name, value in (("a", 4.7602), ("b", 4.7602), ("c", 12.9933)):
            old = f"_cell_length_{name} {value}"
            start = scaled.index(old)
            end = scaled.index("\n", start)
            scaled = scaled[:start] + f"_cell_length_{name} {value * scale:.5f}" + scaled[end:]
        p = directory / f"c{k:03d}.cif"
        p.write_text(scaled)
        paths.append(str(p))
    return paths


def embed_one(path, out):
    import kestrin
    kestrin.embed(path, charges="guess", qm=2.0).write(out)
    return path


def on_dask(work):
    sys.path.insert(0, str(module_dir))
    os.environ["PYTHONPATH"] = str(module_dir)
    import distributed
    paths = crystals(work)
    base = None
    for n in workers:
        (work / f"out{n}").mkdir()
        with distributed.LocalCluster(n_workers=n, threads_per_worker=1, processes=True,
                                      dashboard_address=None) as cluster, distributed.Client(cluster) as client:
            client.run(lambda: __import__("kestrin"))  # the module loaded before the clock starts
            t = time.perf_counter()
            futures = [client.submit(embed_one, p, str(work / f"out{n}" / pathlib.Path(p).stem), pure=False)
                       for p in paths]
            client.gather(futures)
            rate = count / (time.perf_counter() - t)
        base = base or rate
        print(f"dask, {n} worker(s): {rate:.2f} crystals/s, {rate / base:.2f}x")


if __name__ == "__main__":
    print(f"{os.cpu_count()} cores")
    with tempfile.TemporaryDirectory() as d:
        work = pathlib.Path(d)
        one_embedding(work)
        on_dask(work)
