# The programs and examples the Python tests compare the module with, as
# CMake names them (KESTRIN_BIN_DIR, KESTRIN_SOURCE_DIR).
import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(os.environ.get("KESTRIN_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
BIN = pathlib.Path(os.environ.get("KESTRIN_BIN_DIR", SOURCE / "build" / "release"))


def example(name):
    return str(SOURCE / "examples" / name)


def run_embed(args, out_dir):
    """kestrin-embed run as a user runs it: (status, standard error)."""
    p = subprocess.run([str(BIN / "kestrin-embed"), *args, "-o", str(out_dir)], capture_output=True, text=True,
                       timeout=300)
    return p.returncode, p.stderr


def files_of(directory):
    return {p.name: p.read_text() for p in sorted(pathlib.Path(directory).iterdir())}


def report_figure(report, name):
    """The number after 'name: ' on its line of report.txt, as printed."""
    for line in report.splitlines():
        if line.startswith(name + ": "):
            return line[len(name) + 2:].split()[0]
    raise KeyError(name)


def rounds_to(value, printed):
    """Whether `printed` is `value` rounded to the printed text's last digit."""
    mantissa, _, exponent = printed.lower().partition("e")
    decimals = len(mantissa.partition(".")[2])
    half = 0.5 * 10.0 ** (int(exponent or 0) - decimals)
    return abs(value - float(printed)) <= half * (1 + 1e-9)


@pytest.fixture
def kestrin():
    import kestrin as module
    return module
