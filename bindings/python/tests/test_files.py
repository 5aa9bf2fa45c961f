# test_files.py: verbit.open() gives io readers and writers of cover text files, in binary and
# text mode, with the command line's texts; python -m verbit runs as the command line does.
from __future__ import annotations

import array
import io
import subprocess
import sys

import pytest
import verbit

from conftest import run_cli, sample_data, text_bytes


def test_writing_gives_the_command_lines_text_and_reading_gives_the_data(cli, tmp_path):
    data = sample_data(700_000, seed=21)
    path = tmp_path / "cover.txt"
    with verbit.open(path, "wb", clock=5) as cover:
        assert isinstance(cover, io.BufferedIOBase) and cover.writable()
        # Pieces of every bytes-like kind, cut anywhere.
        assert cover.write(data[:10]) == 10
        cover.write(memoryview(data)[10:400_000])
        cover.write(array.array("B", data[400_000:]))
    assert path.read_bytes() == text_bytes(verbit.encode(data, clock=5))
    assert run_cli(cli, ["-D", str(path)]).stdout == data
    with verbit.open(path) as reader:
        assert isinstance(reader, io.BufferedIOBase) and reader.readable()
        head = reader.read(5)
        assert head + reader.read() == data
        assert reader.read() == b""
    # io's own helpers take it as any binary file.
    with verbit.open(path, "rb") as reader:
        assert b"".join(iter(lambda: reader.read1(4096), b"")) == data


def test_file_objects_and_text_mode(tmp_path):
    words = "naïve café\nline two\n" * 1000
    output = io.BytesIO()
    with verbit.open(output, "wt", encoding="utf-8", clock=1) as cover:
        assert isinstance(cover, io.TextIOWrapper)
        cover.write(words)
    assert not output.closed  # a file object passed in is the caller's to close
    assert verbit.decode(output.getvalue()) == words.encode("utf-8")
    with verbit.open(io.BytesIO(output.getvalue()), "rt", encoding="utf-8") as reader:
        assert reader.readline() == "naïve café\n"
        assert reader.read() == words[len("naïve café\n"):]
    with verbit.open(tmp_path / "x", "x") as cover:
        cover.write(b"once")
    with pytest.raises(FileExistsError):
        verbit.open(tmp_path / "x", "x")
    assert verbit.open(tmp_path / "x").read() == b"once"


def test_a_with_block_that_raises_leaves_the_text_unfinished(tmp_path):
    path = tmp_path / "cut.txt"
    with pytest.raises(KeyError):
        with verbit.open(path, "wb", clock=0) as cover:
            cover.write(sample_data(300_000))
            raise KeyError("stop")
    assert cover.closed
    with pytest.raises(verbit.DamagedText) as raised:
        verbit.open(path).read()
    assert raised.value.message == f"Damaged or incomplete cover text in input file {path}."


def test_a_damaged_text_fails_the_read(cli, tmp_path):
    text = verbit.encode(sample_data(2000), clock=0)
    words = text.split(" ")
    words[30] = "Xyzzyq"
    path = tmp_path / "bad.txt"
    path.write_text(" ".join(words))
    with pytest.raises(verbit.WordNotFound) as raised:
        verbit.open(path).read()
    assert raised.value.message + "\n" == run_cli(cli, ["-D", str(path)]).stderr.decode()


@pytest.mark.parametrize("mode", ["a", "ab", "rw", "rbt", "r+", "rr", "wtb", ""])
def test_modes_it_cannot_open(tmp_path, mode):
    with pytest.raises(ValueError, match="invalid mode"):
        verbit.open(tmp_path / "cover.txt", mode)
    assert not (tmp_path / "cover.txt").exists()
    with pytest.raises(ValueError, match="text mode"):
        verbit.open(tmp_path / "cover.txt", "rb", encoding="utf-8")


def run_module(arguments, data=b"", cwd=None):
    return subprocess.run([sys.executable, "-m", "verbit", *arguments], input=data, capture_output=True, cwd=cwd,
                          check=False)


def test_python_minus_m_verbit_runs_as_the_command_line(cli, tmp_path):
    data = sample_data(5000, seed=22)
    (tmp_path / "data.bin").write_bytes(data)
    text = run_cli(cli, ["-E"], data).stdout
    (tmp_path / "cover.txt").write_bytes(text)
    cases = [
        (["-D"], text),
        (["-DV"], text),
        (["-D", "cover.txt"], b""),
        (["-D", "cover.txt", "back.bin"], b""),
        (["-D", "-F", "/usr/share/dict/words"], text),
        (["-W", "list"], b""),
        (["-L0", "-E"], data),
        (["-D"], text[: len(text) // 2]),
    ]
    for arguments, given in cases:
        by_module = run_module(arguments, given, cwd=tmp_path)
        if "back.bin" in arguments:
            assert by_module.returncode == 0 and (tmp_path / "back.bin").read_bytes() == data
            continue
        by_cli = subprocess.run([str(cli), *arguments], input=given, capture_output=True, cwd=tmp_path, check=False)
        assert (by_module.returncode, by_module.stderr) == (by_cli.returncode, by_cli.stderr), arguments
        # After a failure each has written the start of the data, perhaps not as much.
        if by_cli.returncode == 0:
            assert by_module.stdout == by_cli.stdout, arguments
        else:
            assert by_cli.stdout.startswith(by_module.stdout), arguments
    assert (tmp_path / "list").read_bytes() == run_cli(cli, ["-W", "/dev/stdout"]).stdout
    missing = run_module(["-E", "missing.bin"], cwd=tmp_path)
    assert (missing.returncode, missing.stdout) == (2, b"")
    assert missing.stderr == b"Cannot open input file missing.bin: No such file or directory\n"
    # A text it makes decodes back with the program.
    made = run_module(["-E", "data.bin"], cwd=tmp_path)
    assert made.returncode == 0
    assert run_cli(cli, ["-D"], made.stdout).stdout == data
    assert run_module(["--version"]).stdout.decode().strip() == f"verbit {verbit.__version__}"
