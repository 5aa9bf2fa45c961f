# conftest.py: what the tests of the Python package share: the installed package, the verbit
# program built from the same sources, the dictionaries the round trips use, and running verbit.
from __future__ import annotations

import os
import subprocess
import sys
import time
from pathlib import Path
from typing import List, Optional, Sequence

import pytest

SOURCE_TREE = Path(__file__).resolve().parents[3]
SYSTEM_WORDS = Path("/usr/share/dict/words")
PROSE = Path("/usr/share/common-licenses/GPL-3")

try:
    import verbit  # noqa: F401
    import verbit._verbit  # noqa: F401
except ImportError as failure:  # the source folder's verbit/ has no compiled module
    raise pytest.UsageError(
        f"the verbit package is not installed ({failure}); install it into a virtual environment "
        "with pip install --no-build-isolation ./bindings/python and run pytest from outside "
        "bindings/python (scripts/check-python does both)"
    )


def verbit_binary() -> Path:
    """The command-line verbit built from this tree: $VERBIT_BINARY, or build/verbit."""
    return Path(os.environ.get("VERBIT_BINARY") or SOURCE_TREE / "build" / "verbit")


@pytest.fixture(scope="session")
def cli() -> Path:
    binary = verbit_binary()
    if not binary.is_file():
        pytest.fail(f"{binary} is missing: build verbit first, or name it with VERBIT_BINARY")
    return binary


def run_cli(cli: Path, arguments: Sequence[str], data: bytes = b"") -> subprocess.CompletedProcess:
    return subprocess.run([str(cli), *arguments], input=data, capture_output=True, check=False)


def cli_encode_at_known_second(cli: Path, arguments: Sequence[str], data: bytes):
    """Runs verbit -E; returns (text, second) for a run that began and ended within one clock
    second, which is then the second its decoy was taken from. The program's clock may be a
    coarse one that lags a few milliseconds behind Python's, so the run must also begin a tenth
    of a second after the second does."""
    for _ in range(40):
        before = time.time()
        result = run_cli(cli, ["-E", *arguments], data)
        after = time.time()
        assert result.returncode == 0, result.stderr
        if int(before - 0.1) == int(after):
            return result.stdout, int(after)
    pytest.fail("verbit -E never ran within one clock second")


def latin1_words(count: int) -> List[bytes]:
    """Distinct words of Latin-1 letters (bytes above 0x7F that are no UTF-8), for a list whose
    texts are no UTF-8."""
    letters = [bytes([c]) for c in b"abcdefghijklmnopqrstuvwxyz"] + [bytes([c]) for c in range(0xE0, 0xF7)]
    words = []
    for first in letters:
        for second in letters:
            words.append(first + second + b"\xe9")
            if len(words) == count:
                return words
    raise AssertionError("too few letters")


@pytest.fixture(scope="session")
def latin1_list(tmp_path_factory) -> Path:
    path = tmp_path_factory.mktemp("lists") / "latin1-words"
    path.write_bytes(b"".join(word + b"\n" for word in latin1_words(600)))
    return path


def need(path: Path) -> Path:
    if not path.is_file():
        pytest.fail(f"{path} is missing: scripts/install-deps installs it")
    return path


def text_bytes(text: str) -> bytes:
    return text.encode("utf-8", "surrogateescape")


def sample_data(size: int, seed: int = 1) -> bytes:
    """Bytes that look random, the same on every run."""
    state = seed
    out = bytearray()
    while len(out) < size:
        state = (state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        out += (state >> 32).to_bytes(4, "little")
    return bytes(out[:size])


def write_file(directory: Path, name: str, data: bytes) -> Path:
    path = directory / name
    path.write_bytes(data)
    return path


def optional_str(value: Optional[str]) -> str:
    return "" if value is None else value
