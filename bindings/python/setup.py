# setup.py: builds verbit._verbit through CMake (bindings/python/CMakeLists.txt, which builds the
# library from verbit's sources) and takes the version from verbit's top CMakeLists.txt. An sdist
# carries those sources in source/, so that it builds with no source tree around it.
"""Build of the verbit Python package; see pyproject.toml for its metadata."""

import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.sdist import sdist

HERE = Path(__file__).resolve().parent
# What of verbit's source tree the module is built from; an sdist holds a copy of each in source/.
SOURCE_PARTS = ("CMakeLists.txt", "LICENSE", "src", "include", "data")


def source_tree() -> Path:
    """The sdist's copy of verbit's sources, or else the source tree this folder is in."""
    carried = HERE / "source"
    if (carried / "src" / "CMakeLists.txt").is_file():
        return carried
    return HERE.parent.parent


def program_version() -> str:
    """The version the program's project() line names, so that the package and verbit agree."""
    top = source_tree() / "CMakeLists.txt"
    if not top.is_file():
        raise RuntimeError(f"{top} is missing: build the package from verbit's source tree or from its sdist")
    found = re.search(r"project\(verbit\s+VERSION\s+([0-9.]+)", top.read_text(encoding="utf-8"))
    if not found:
        raise RuntimeError(f"no version in {top}")
    return found.group(1)


class CMakeBuild(build_ext):
    """Configures and builds the module with CMake, then puts it where setuptools wants it."""

    def build_extension(self, ext: Extension) -> None:
        import pybind11

        build_dir = Path(self.build_temp).resolve() / "cmake"
        build_dir.mkdir(parents=True, exist_ok=True)
        configure = [
            "cmake", "-S", str(HERE), "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            f"-DVERBIT_SOURCE_DIR={source_tree()}",
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-Dpybind11_DIR={pybind11.get_cmake_dir()}",
            f"-DCMAKE_LIBRARY_OUTPUT_DIRECTORY={build_dir / 'module'}",
        ]
        # Extra settings for CMake, as other CMake-built packages take them: CMAKE_ARGS="-DX=Y ...".
        configure += shlex.split(os.environ.get("CMAKE_ARGS", ""))
        if shutil.which("ninja") and not (build_dir / "CMakeCache.txt").exists():
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("VERBIT_JOBS") or str(os.cpu_count() or 1)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "_verbit", "-j", jobs], check=True)
        built = sorted((build_dir / "module").glob("_verbit*"))
        if not built:
            raise RuntimeError(f"CMake built no module into {build_dir / 'module'}")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)
        # The module carries verbit's own word list: its notices and verbit's licence go with it.
        for notice in (source_tree() / "LICENSE", source_tree() / "data" / "words.copyright"):
            shutil.copyfile(notice, target.parent / notice.name)


class SelfContainedSdist(sdist):
    """An sdist that also carries the library's sources, which live outside this folder."""

    def make_release_tree(self, base_dir: str, files) -> None:
        super().make_release_tree(base_dir, files)
        tree = source_tree()
        into = Path(base_dir) / "source"
        for part in SOURCE_PARTS:
            origin = tree / part
            if origin.is_dir():
                shutil.copytree(origin, into / part, ignore=shutil.ignore_patterns("__pycache__", "*.pyc"))
            else:
                into.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(origin, into / part)


setup(
    version=program_version(),
    packages=["verbit"],
    package_data={"verbit": ["py.typed", "*.pyi"]},
    ext_modules=[Extension("verbit._verbit", sources=[])],
    cmdclass={"build_ext": CMakeBuild, "sdist": SelfContainedSdist},
)
