#!/usr/bin/env python3
"""Writes whole-run inputs for a before/after comparison of two builds.

Each case is a directory holding `args` (the arguments, one a line; the
first names the structure file) and the files the run reads. Cases: the
golden runs, the examples, the whole-run fuzz seeds, and seeded random cells
of every kind the shell search treats apart: usual crystals, thin cells,
very skewed bases, dependent cells, huge and tiny vectors together, far
unwrapped ions, infinite cutoffs and cutoffs up to overflow.

Usage: compare_inputs.py OUT_DIR N [SEED]
"""
import os
import random
import shutil
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
symbols = ["Mg", "O", "Na", "Cl", "Zn", "Y", "Ti", "Sr", "F", "Ca", "Ce", "Zr", "Al", "Si", "H"]


def num(r, x):
    # A spread of spellings: plain, exponent, and the shortest round trip.
    k = r.random()
    if k < 0.3:
        return repr(x)
    if k < 0.6:
        return "%.10f" % x if abs(x) < 1e9 else "%.6e" % x
    return "%.17g" % x


def structure(r, cell, ions):
    lines = ["$cell"]
    for v in cell:
        lines.append("  " + " ".join(num(r, x) for x in v))
    lines.append("$coor")
    for el, p in ions:
        lines.append("%-3s %s" % (el, " ".join(num(r, x) for x in p)))
    lines.append("$end")
    return "\n".join(lines) + "\n"


def rot(r):
    # A random rotation, so that cells do not lie along the axes.
    import math
    a, b, c = (r.uniform(0, 2 * math.pi) for _ in range(3))
    ca, sa, cb, sb, cc, sc = math.cos(a), math.sin(a), math.cos(b), math.sin(b), math.cos(c), math.sin(c)
    rz = [[ca, -sa, 0], [sa, ca, 0], [0, 0, 1]]
    ry = [[cb, 0, sb], [0, 1, 0], [-sb, 0, cb]]
    rx = [[1, 0, 0], [0, cc, -sc], [0, sc, cc]]

    def mul(m, n):
        return [[sum(m[i][k] * n[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    return mul(rz, mul(ry, rx))


def apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def frac_ions(r, cell, n, far=0.0):
    ions = []
    for k in range(n):
        f = [0.0, 0.0, 0.0] if k == 0 else [r.random() for _ in range(3)]
        p = [sum(f[j] * cell[j][i] for j in range(3)) for i in range(3)]
        if far and k > 0 and r.random() < 0.5:
            p = [x + r.choice([-1, 1]) * far * r.random() for x in p]
        ions.append((r.choice(symbols), p))
    return ions


def usual(r):
    kind = r.randrange(4)
    a = r.uniform(2.5, 15)
    if kind == 0:
        cell = [[a, 0, 0], [0, a, 0], [0, 0, a]]
    elif kind == 1:
        c = r.uniform(3, 15)
        cell = [[a, 0, 0], [-a / 2, a * 3 ** 0.5 / 2, 0], [0, 0, c]]
    else:
        cell = [[r.uniform(-3, 3) + (a if i == j else 0) for j in range(3)] for i in range(3)]
    if r.random() < 0.5:
        m = rot(r)
        cell = [apply(m, v) for v in cell]
    return cell, frac_ions(r, cell, r.randint(1, 8)), r.uniform(0.5, 25)


def thin(r):
    cell, ions, rc = usual(r)
    k = r.randrange(3)
    s = 10 ** r.uniform(-4, -0.5)
    cell[k] = [x * s for x in cell[k]]
    return cell, frac_ions(r, cell, r.randint(1, 4)), r.uniform(0.01, 12)


def skewed(r):
    cell, ions, rc = usual(r)
    i, j = r.sample(range(3), 2)
    m = r.choice([1, -1]) * int(10 ** r.uniform(0, 7))
    cell[i] = [cell[i][t] + m * cell[j][t] for t in range(3)]
    if r.random() < 0.3:
        k = 3 - i - j
        n = r.choice([1, -1]) * int(10 ** r.uniform(0, 5))
        cell[k] = [cell[k][t] + n * cell[i][t] for t in range(3)]
    return cell, frac_ions(r, cell, r.randint(1, 4)), r.uniform(0.5, 15)


def dependent(r):
    cell, ions, rc = usual(r)
    i, j, k = r.sample(range(3), 3)
    m, n = r.randint(-3, 3), r.randint(-3, 3)
    cell[k] = [m * cell[i][t] + n * cell[j][t] for t in range(3)]
    if r.random() < 0.2:
        cell[k] = list(cell[i])
    if r.random() < 0.2:
        cell[k] = [0.0, 0.0, 0.0]
    ions = [(r.choice(symbols), [r.uniform(-5, 5) for _ in range(3)]) for _ in range(r.randint(1, 3))]
    ions[0] = (ions[0][0], [0.0, 0.0, 0.0])
    return cell, ions, r.uniform(0.5, 12)


def huge_tiny(r):
    # Vectors of very different sizes, as whole-run fuzzing finds them.
    cell = []
    for _ in range(3):
        s = 10 ** r.uniform(-3, 25)
        cell.append([r.uniform(-1, 1) * s * (10 ** r.uniform(-12, 0)) for _ in range(3)])
    ions = [(r.choice(symbols), [0.0, 0.0, 0.0])]
    for _ in range(r.randint(0, 2)):
        if r.random() < 0.5:
            v = r.choice(cell)
            ions.append((r.choice(symbols), list(v)))
        else:
            ions.append((r.choice(symbols), [r.uniform(-1, 1) * 10 ** r.uniform(0, 20) for _ in range(3)]))
    return cell, ions, r.choice([r.uniform(0.1, 12), 7.0, 9.0])


def far_ions(r):
    cell, ions, rc = usual(r)
    return cell, frac_ions(r, cell, r.randint(2, 5), far=10 ** r.uniform(2, 14)), r.uniform(1, 15)


def big_cutoff(r):
    cell, ions, rc = usual(r)
    if r.random() < 0.5:
        cell, ions, rc = r.choice([thin, skewed, far_ions])(r)
    cut = r.choice(["%g" % (10 ** r.uniform(1.5, 7)), "1e150", "1.3e154", "1.4e154", "1e200", "1e308",
                    "1e309", "Infinity", "inf", "-inf", "nan", "%g" % r.uniform(0, 1e-3)])
    return cell, ions, cut


def weird(r):
    # Non-finite and degenerate entries.
    cell, ions, rc = usual(r)
    choice = r.randrange(4)
    if choice == 0:
        cell[r.randrange(3)][r.randrange(3)] = r.choice([float("inf"), float("nan"), 1e308, -1e308])
    elif choice == 1:
        p = ions[-1][1]
        p[r.randrange(3)] = r.choice([float("inf"), float("nan"), 1e300])
    elif choice == 2:
        cell = [[0.0] * 3 for _ in range(3)]
    else:
        cell = [[x * 1e-300 for x in v] for v in cell]
    return cell, ions, r.choice([rc, "Infinity"])


kinds = [usual, usual, thin, skewed, dependent, huge_tiny, huge_tiny, far_ions, big_cutoff, weird]


def put(out, name, args, files):
    d = os.path.join(out, name)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "args"), "w") as f:
        f.write("\n".join(args) + "\n")
    for fn, data in files.items():
        with open(os.path.join(d, fn), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())


def fuzz_case(out, name, data):
    # The whole-run fuzz format: flags byte, the cutoff up to LF, the file.
    flags = data[0] if data else 0
    rest = data[1:]
    lf = rest.find(b"\n")
    cutoff = rest if lf < 0 else rest[:lf]
    body = b"" if lf < 0 else rest[lf + 1:]
    cutoff = cutoff.split(b"\0")[0]
    if b"\n" in cutoff or b"\r" in cutoff:
        return
    fn = "ligands.dat" if flags & 2 else "s.coord"
    args = [fn]
    if not flags & 4:
        args.append(cutoff.decode("latin-1"))
    if flags & 8:
        args.append("extra")
    try:
        put(out, name, args, {fn: body})
    except (UnicodeEncodeError, ValueError):
        pass


def main():
    out, n = sys.argv[1], int(sys.argv[2])
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    golden = os.path.join(root, "tests", "golden")
    for g in sorted(os.listdir(golden)):
        args = open(os.path.join(golden, g, "args")).read().split("\n")
        args = [a for a in args if a != ""]
        files = {}
        fd = os.path.join(golden, g, "files")
        if os.path.isdir(fd):
            for fn in os.listdir(fd):
                files[fn] = open(os.path.join(fd, fn), "rb").read()
        put(out, "golden_" + g, args, files)
    ex = os.path.join(root, "examples")
    for fn in sorted(os.listdir(ex)):
        for cut in ["6", "12", "25"]:
            put(out, "example_%s_%s" % (fn.split(".")[0], cut), [fn, cut], {fn: open(os.path.join(ex, fn), "rb").read()})
    corpus = os.path.join(root, "fuzz", "corpus", "fuzz_run")
    for fn in sorted(os.listdir(corpus)):
        fuzz_case(out, "fuzz_" + fn, open(os.path.join(corpus, fn), "rb").read())
    r = random.Random(seed)
    for k in range(n):
        kind = kinds[k % len(kinds)]
        cell, ions, cut = kind(r)
        cut = cut if isinstance(cut, str) else num(r, cut)
        put(out, "random_%05d_%s" % (k, kind.__name__), ["s.coord", cut], {"s.coord": structure(r, cell, ions)})


if __name__ == "__main__":
    main()
