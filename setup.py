"""pip install . for the module kestrin: the project's own CMake builds it
(the same libraries and flags as the programs), nothing is downloaded.

    /usr/bin/python3 -m pip install --no-build-isolation --break-system-packages .

--no-build-isolation takes Debian's setuptools instead of fetching one;
--break-system-packages is Debian 12's consent to install beside its own
Python packages (not needed with --user in a virtual environment, or with
--target DIR).
"""
import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DKESTRIN_TESTS=OFF", f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "kestrin_python", "-j",
                        str(os.cpu_count() or 2)], check=True)
        built = sorted((build / "python").glob("kestrin*.so"))
        if not built:
            sys.exit("CMake built no module kestrin: it needs pybind11-dev, python3-dev, gemmi-dev and "
                     "libeigen3-dev (see its STATUS lines above)")
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(
    name="kestrin",
    version="1.0",
    description="Coordination shells and embedded clusters of crystals, in process",
    ext_modules=[Extension("kestrin", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
    python_requires=">=3.9",
)
