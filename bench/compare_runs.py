#!/usr/bin/env python3
"""Runs two kestrin binaries over the cases that compare_inputs.py wrote and
compares every output: console (standard output), standard error, status and
ligands.dat, byte for byte.

Times are processor seconds (a busy machine does not change them much). A
case counts as slow before when the old binary took over SLOW seconds or hit
the (wall-clock) timeout; its differences are counted apart, since those are the runs
the work bound is meant to change.

Usage: compare_runs.py OLD_BIN NEW_BIN CASES_DIR [TIMEOUT] [SLOW]
Prints the differing cases, then "equal E / differ D / differ-but-slow-before S";
exits 1 when D > 0.
"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile


def run(binary, case, timeout):
    work = tempfile.mkdtemp(prefix="kestrin_cmp_")
    try:
        for fn in os.listdir(case):
            if fn != "args":
                shutil.copy(os.path.join(case, fn), os.path.join(work, fn))
        with open(os.path.join(case, "args")) as f:
            args = f.read().split("\n")[:-1]
        t0 = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
        try:
            p = subprocess.run([binary] + args, cwd=work, capture_output=True, timeout=timeout)
            status, out, err = p.returncode, p.stdout, p.stderr
        except subprocess.TimeoutExpired:
            status, out, err = "timeout", b"", b""
        secs = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - t0
        rep = os.path.join(work, "ligands.dat")
        report = open(rep, "rb").read() if os.path.exists(rep) else None
        return (status, out, err, report), secs
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    old, new, cases = sys.argv[1], sys.argv[2], sys.argv[3]
    timeout = float(sys.argv[4]) if len(sys.argv) > 4 else 5.0
    slow = float(sys.argv[5]) if len(sys.argv) > 5 else 1.0
    equal = differ = slow_differ = 0
    worst_new = (0.0, "")
    for name in sorted(os.listdir(cases)):
        case = os.path.join(cases, name)
        a, ta = run(old, case, timeout)
        b, tb = run(new, case, timeout)
        worst_new = max(worst_new, (tb, name))
        if a == b:
            equal += 1
            continue
        what = [k for k, x, y in zip(("status", "console", "stderr", "ligands.dat"), a, b) if x != y]
        if a[0] == "timeout" or ta > slow:
            slow_differ += 1
            print("differ-but-slow-before %s (%s; old %.2f s%s, new %.2f s)" %
                  (name, ", ".join(what), ta, " timeout" if a[0] == "timeout" else "", tb))
        else:
            differ += 1
            print("DIFFER %s (%s; old %.2f s, new %.2f s)" % (name, ", ".join(what), ta, tb))
    print("slowest new run: %.2f s of processor time (%s)" % worst_new)
    print("equal %d / differ %d / differ-but-slow-before %d" % (equal, differ, slow_differ))
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
