# test_checked.py: the checked format through the package: written at each strength, the same
# bytes as the command line's -C and --checks, read back by any decoder; a damaged text decoded
# with each word put right listed as the command line lists it; bad strengths refused.
from __future__ import annotations

import io
import re
import subprocess
import sys

import pytest
import verbit

from conftest import SOURCE_TREE, cli_encode_at_known_second, run_cli, sample_data, text_bytes

# (checked=, the command line's options for it)
STRENGTHS = [
    (True, ["-C"]),
    ("light", ["--checks=light"]),
    ("default", ["--checks=default"]),
    ("heavy", ["--checks=heavy"]),
]


@pytest.mark.parametrize("checked, options", STRENGTHS)
def test_each_strength_writes_the_programs_text_and_reads_back(cli, checked, options):
    data = sample_data(5000, seed=3)
    cli_text, second = cli_encode_at_known_second(cli, options, data)
    assert verbit.encode_bytes(data, clock=second, checked=checked) == cli_text
    assert text_bytes(verbit.encode(data, clock=second, checked=checked)) == cli_text
    streamed = io.BytesIO()
    with verbit.Encoder(streamed, clock=second, checked=checked) as encoder:
        for at in range(0, len(data), 777):
            encoder.write(data[at:at + 777])
    assert streamed.getvalue() == cli_text
    # Every decoder reads it without being told; an undamaged text has nothing corrected.
    found: list = []
    assert verbit.decode(cli_text, corrections=found.append) == data
    assert found == []
    out = io.BytesIO()
    with verbit.Decoder(out) as decoder:
        decoder.write(cli_text)
    assert out.getvalue() == data and decoder.corrections == []


def test_plain_and_checked_differ_and_false_is_the_plain_format():
    data = sample_data(300, seed=5)
    plain = verbit.encode(data, clock=9)
    assert verbit.encode(data, clock=9, checked=False) == plain
    assert verbit.encode(data, clock=9, checked=True) != plain
    assert verbit.encode(data, clock=9, checked=True) == verbit.encode(data, clock=9, checked="default")


def test_open_writes_a_checked_text_and_reads_one_damaged(tmp_path):
    data = sample_data(2000, seed=6)
    path = tmp_path / "checked.txt"
    with verbit.open(path, "wb", clock=4, checked="heavy") as file:
        file.write(data)
    assert path.read_bytes() == verbit.encode_bytes(data, clock=4, checked="heavy")
    with verbit.open(path, "rb") as file:
        assert file.read() == data
        assert file.corrections == []
    damaged = substituted(path.read_text(encoding="utf-8"))
    path.write_text(damaged, encoding="utf-8")
    found: list = []
    assert verbit.decode(damaged, corrections=found.append) == data and found
    with verbit.open(path, "rb") as file:
        assert file.read() == data
    assert file.corrections == found
    with verbit.open(path, "rt", encoding="latin-1", newline="") as text_file:
        assert text_file.read().encode("latin-1") == data
        assert text_file.buffer.corrections == found


def _line_words(text: str, line: int) -> list:
    return text.split("\n")[line - 1].split(" ")


def _with_line(text: str, line: int, words: list) -> str:
    lines = text.split("\n")
    lines[line - 1] = " ".join(words)
    return "\n".join(lines)


def _substituted_on(text: str, line: int) -> str:
    words = _line_words(text, line)
    words[1] = "zebra" if words[1] != "zebra" else "yak"
    return _with_line(text, line, words)


def substituted(text: str) -> str:
    return _substituted_on(text, 3)


def missing(text: str) -> str:
    words = _line_words(text, 5)
    del words[2]
    return _with_line(text, 5, words)


def extra(text: str) -> str:
    words = _line_words(text, 7)
    words.insert(1, "aardvark")
    return _with_line(text, 7, words)


def across_blocks(text: str) -> str:
    """A word changed in each of several blocks, and one lost in the last of them."""
    for line in (3, 60, 150, 250):
        text = _substituted_on(text, line)
    words = _line_words(text, 300)
    del words[2]
    return _with_line(text, 300, words)


# The command line's -V lines for each correction, as (line, found, corrected).
_CLI_LINES = [
    (re.compile(r'Word "(.*)" on line (\d+) corrected to "(.*)"\.'), lambda m: (int(m[2]), m[1], m[3])),
    (re.compile(r'A word missing on line (\d+) restored as "(.*)"\.'), lambda m: (int(m[1]), "", m[2])),
    (re.compile(r'Word "(.*)" on line (\d+) dropped\.'), lambda m: (int(m[2]), m[1], "")),
]


def cli_corrections(stderr: str) -> list:
    made = []
    for line in stderr.splitlines():
        for pattern, fields in _CLI_LINES:
            match = pattern.fullmatch(line)
            if match:
                made.append(fields(match))
    return made


@pytest.mark.parametrize("damage", [substituted, missing, extra, across_blocks])
def test_a_damaged_text_is_corrected_and_its_corrections_listed(cli, damage):
    data = sample_data(4000, seed=11)
    text = damage(verbit.encode(data, clock=1, checked=True))
    program = run_cli(cli, ["-D", "-V"], text_bytes(text))
    assert program.returncode == 0 and program.stdout == data, program.stderr
    expected = cli_corrections(program.stderr.decode())
    assert expected, program.stderr

    found: list = []
    assert verbit.decode(text, corrections=found.append) == data
    assert [tuple(c) for c in found] == expected
    assert all(isinstance(c, verbit.Correction) for c in found)
    assert [c.line for c in found] == [line for line, _, _ in expected]

    # The stream, fed in small pieces, lists the same, and keeps them once closed.
    out = io.BytesIO()
    decoder = verbit.Decoder(out)
    for at in range(0, len(text), 500):
        decoder.write(text[at:at + 500])
    decoder.close()
    assert out.getvalue() == data
    assert decoder.corrections == found

    # messages= is -V: the program's lines (but the built-in list's statistics, which only a
    # loaded list reports), the summary last.
    said: list = []
    verbit.decode(text, messages=said.append)
    assert said == program.stderr.decode().splitlines()[1:]

    # python -m verbit says what the program says, with and without -V.
    for options in (["-D"], ["-D", "-V"]):
        native = run_cli(cli, options, text_bytes(text))
        module = subprocess.run([sys.executable, "-m", "verbit", *options], input=text_bytes(text),
                                capture_output=True, check=False, cwd=SOURCE_TREE.parent)
        assert (module.returncode, module.stdout, module.stderr) == (0, data, native.stderr), options


def test_a_text_past_correcting_fails_and_still_lists_what_it_put_right():
    data = sample_data(4000, seed=12)
    text = verbit.encode(data, clock=1, checked="light")
    lines = text.split("\n")
    # Ten lines gone from the middle of a block: far more than a light check mends.
    broken = "\n".join(lines[:10] + lines[20:])
    found: list = []
    with pytest.raises(verbit.DamagedText) as failure:
        verbit.decode(broken, corrections=found.append, keep_partial=True)
    assert "cannot be corrected" in str(failure.value)
    assert isinstance(failure.value.partial, bytes)
    assert all(isinstance(c, verbit.Correction) for c in found)


BAD_VALUES = [
    (1, TypeError, "1 (int)"),
    (2, TypeError, "2 (int)"),
    (None, TypeError, "None (NoneType)"),
    (b"light", TypeError, "b'light' (bytes)"),
    ("strong", verbit.UsageError, "'strong'"),
    ("Light", verbit.UsageError, "'Light'"),
    ("", verbit.UsageError, "''"),
]


@pytest.mark.parametrize("value, kind, shown", BAD_VALUES)
def test_bad_strengths_are_refused_by_type_and_value(tmp_path, value, kind, shown):
    calls = [
        lambda: verbit.encode(b"x", checked=value),
        lambda: verbit.encode_bytes(b"x", checked=value),
        lambda: verbit.Encoder(io.BytesIO(), checked=value),
        lambda: verbit.encode_file(io.BytesIO(b"x"), io.BytesIO(), checked=value),
        lambda: verbit.open(io.BytesIO(), "wb", checked=value),
    ]
    for call in calls:
        with pytest.raises(kind) as failure:
            call()
        assert shown in str(failure.value)
        assert "checked must be" in str(failure.value)


def test_corrections_must_be_callable():
    with pytest.raises(TypeError, match="corrections must be callable"):
        verbit.decode(verbit.encode(b"x"), corrections=[])


def test_the_module_refuses_a_bad_checks_as_the_program_does(cli):
    for options in (["-E", "--checks=strong"], ["-E", "--checks=Heavy"]):
        native = run_cli(cli, options, b"x")
        module = subprocess.run([sys.executable, "-m", "verbit", *options], input=b"x",
                                capture_output=True, check=False, cwd=SOURCE_TREE.parent)
        assert native.returncode == 2
        assert (module.returncode, module.stdout, module.stderr) == (2, b"", native.stderr), options


@pytest.mark.parametrize("checked, options", STRENGTHS)
def test_the_module_writes_the_programs_checked_text(cli, checked, options):
    data = sample_data(3000, seed=13)
    native = run_cli(cli, ["-E", *options], data)
    module = subprocess.run([sys.executable, "-m", "verbit", "-E", *options], input=data,
                            capture_output=True, check=False, cwd=SOURCE_TREE.parent)
    assert module.returncode == 0 and module.stderr == b"", module.stderr
    # Only the first word, the decoy, depends on the clock.
    assert module.stdout.split(b" ", 1)[1] == native.stdout.split(b" ", 1)[1]
    assert verbit.decode(module.stdout) == data
