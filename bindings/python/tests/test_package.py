# test_package.py: what the installed package is: its version, its dictionaries' facts beside the
# command line's, its type stubs, and the README's example, run as printed.
from __future__ import annotations

import array
import ast
import inspect
import io
import pydoc
import re
import subprocess
import sys
from importlib import metadata
from pathlib import Path

import pytest

import verbit

from conftest import PROSE, SOURCE_TREE, SYSTEM_WORDS, need, run_cli, sample_data, text_bytes


def test_version_is_the_programs(cli):
    result = run_cli(cli, ["--version"])
    shown = (result.stdout + result.stderr).decode()
    assert re.search(r"\b" + re.escape(verbit.__version__) + r"\b", shown)
    assert metadata.version("verbit") == verbit.__version__
    project = (SOURCE_TREE / "CMakeLists.txt").read_text()
    assert f"VERSION {verbit.__version__} " in project


def statistics(cli, options):
    """word count and bits per word as verbit -V reports them."""
    result = run_cli(cli, ["-V", "-W", "/dev/null", *options])
    found = re.search(rb"(\d+) words in dictionary: (\d+) bits per word", result.stderr)
    assert found, result.stderr
    return int(found.group(1)), int(found.group(2))


def test_dictionary_facts_are_the_command_lines(cli):
    for dictionary, options in (
        (verbit.Dictionary.builtin(), []),
        (verbit.Dictionary.from_file(need(SYSTEM_WORDS)), ["-F", str(SYSTEM_WORDS)]),
        (verbit.Dictionary.from_file(need(PROSE), prose=True), ["-T", str(PROSE)]),
    ):
        assert (dictionary.word_count, dictionary.bits_per_word) == statistics(cli, options), options
    assert repr(verbit.Dictionary.from_file(SYSTEM_WORDS)).startswith(f"<verbit.Dictionary '{SYSTEM_WORDS}'")


def test_write_list_is_the_command_lines_minus_w(cli, tmp_path):
    prose = verbit.Dictionary.from_file(PROSE, prose=True)
    output = io.BytesIO()
    prose.write_list(output)
    run_cli(cli, ["-T", str(PROSE), "-W", str(tmp_path / "listed")])
    assert output.getvalue() == (tmp_path / "listed").read_bytes()
    prose.write_list(tmp_path / "by-path")
    assert (tmp_path / "by-path").read_bytes() == output.getvalue()
    again = verbit.Dictionary.from_bytes(output.getvalue(), name="listed")
    assert again.word_count == prose.word_count and again.name == "listed"


def test_type_stubs_and_notices_are_shipped():
    package = Path(verbit.__file__).parent
    assert (package / "py.typed").is_file()
    # The built-in word list's notices and verbit's licence come with the module that holds it.
    for notice in (SOURCE_TREE / "LICENSE", SOURCE_TREE / "data" / "words.copyright"):
        assert (package / notice.name).read_bytes() == notice.read_bytes()
    assert (package / "_verbit.pyi").is_file()
    stub = (package / "_verbit.pyi").read_text()
    ast.parse(stub)
    for name in ("def encode", "def decode", "class Dictionary", "class Encoder", "class Decoder"):
        assert name in stub
    for name in verbit.__all__:
        assert getattr(verbit, name) is not None


def python_section(readme: str) -> str:
    start = readme.index("\n### Python\n")
    end = min(i for i in (readme.find("\n### ", start + 1), readme.find("\n## ", start + 1)) if i != -1)
    return readme[start:end]


def test_readme_example_runs_as_printed(tmp_path):
    section = python_section((SOURCE_TREE / "README.md").read_text(encoding="utf-8"))
    blocks = re.findall(r"```(\w*)\n(.*?)```", section, re.S)
    at = next(i for i, (language, _) in enumerate(blocks) if language == "python")
    code = blocks[at][1]
    assert len(code.strip().splitlines()) == 5
    shown = blocks[at + 1][1]  # what it prints
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, cwd=tmp_path, check=False)
    assert result.returncode == 0, result.stderr
    assert result.stdout == shown


def test_load_messages_are_the_command_lines_minus_v(cli, tmp_path):
    troubled = tmp_path / "troubled"
    troubled.write_bytes(b"a\nb\na\nc d\n" + b"".join(b"w%d\n" % n for n in range(30000)))
    for load, options in (
        (lambda messages: verbit.Dictionary.builtin(messages=messages), []),
        (lambda messages: verbit.Dictionary.from_file(troubled, messages=messages), ["-F", str(troubled)]),
        (lambda messages: verbit.Dictionary.from_bytes(troubled.read_bytes(), name=str(troubled), messages=messages),
         ["-F", str(troubled)]),
        (lambda messages: verbit.Dictionary.from_file(PROSE, prose=True, messages=messages), ["-T", str(PROSE)]),
    ):
        lines = []
        load(lines.append)
        printed = run_cli(cli, ["-V", "-W", "/dev/null", *options]).stderr.decode()
        assert lines == printed.splitlines(), options
        if options[1:] == [str(troubled)]:
            for warning in (
                "Disaster!!  Word a duplicated in dictionary.",
                'Disaster!!  Word "c d" contains delimiter character " ".',
                'Disaster!!  Word "c d" contains white space character 0x20.',
            ):
                assert warning in lines
            assert lines[-1] == "30004 words in dictionary: 14 bits per word"


def test_verbose_runs_report_what_the_command_line_reports(cli):
    """Load lines, then the run's lines, then (for a failure) its message: verbit -V's standard
    error, line for line, in one call and in streams."""
    data = sample_data(3000, seed=17)
    options = ["-F", str(need(SYSTEM_WORDS))]
    text = verbit.encode(data, dictionary=verbit.Dictionary.from_file(SYSTEM_WORDS), clock=0)
    words = text.split(" ")
    words[4], words[9] = "Qqqq", "Zzzz"
    unknown = " ".join(words)
    for direction, given in (("-E", data), ("-D", text_bytes(text)), ("-D", text_bytes(unknown))):
        printed = run_cli(cli, ["-V", direction, *options], given).stderr.decode().splitlines()
        # Loaded as the command line loads it for that direction.
        load_lines = []
        only = "encode" if direction == "-E" else "decode"
        dictionary = verbit.Dictionary.from_file(SYSTEM_WORDS, only=only, messages=load_lines.append)
        for call in ("one call", "stream"):
            lines = []
            try:
                if call == "one call" and direction == "-E":
                    verbit.encode(given, dictionary=dictionary, clock=0, messages=lines.append)
                elif call == "one call":
                    verbit.decode(given, dictionary=dictionary, messages=lines.append)
                elif direction == "-E":
                    verbit.encode_file(io.BytesIO(given), io.BytesIO(), dictionary, messages=lines.append)
                else:
                    verbit.decode_file(io.BytesIO(given), io.BytesIO(), dictionary, messages=lines.append)
            except verbit.Error as failure:
                lines += failure.message.splitlines()
            assert load_lines + lines == printed, (direction, call)
    assert 'Disaster!!  Word "Zzzz" not found in dictionary.' in printed
    assert printed[-1] == "Decoding of standard input failed: 2 words not found in dictionary."


def test_the_package_docstring_example_runs():
    import doctest

    result = doctest.testmod(verbit)
    assert (result.failed, result.attempted) == (0, 3)


def stub_signatures():
    """{name: [(parameter, kind, default source)]} of the functions and methods in _verbit.pyi."""
    tree = ast.parse((Path(verbit.__file__).parent / "_verbit.pyi").read_text())
    found = {}

    def described(function, prefix):
        arguments = function.args
        listed = []
        positional = arguments.posonlyargs + arguments.args
        defaults = [None] * (len(positional) - len(arguments.defaults)) + arguments.defaults
        for argument, default in zip(positional, defaults):
            listed.append((argument.arg, "positional", None if default is None else ast.unparse(default)))
        for argument, default in zip(arguments.kwonlyargs, arguments.kw_defaults):
            listed.append((argument.arg, "keyword", None if default is None else ast.unparse(default)))
        found[prefix + function.name] = listed

    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            described(node, "")
        elif isinstance(node, ast.ClassDef) and not node.name.startswith("_"):
            # Its own methods and those it takes from a class of the stubs' own (_Stream).
            inherited = [classes[base.id].body for base in node.bases if isinstance(base, ast.Name) and base.id in classes]
            for member in [member for body in inherited for member in body] + node.body:
                if isinstance(member, ast.FunctionDef) and not any(
                        isinstance(d, ast.Name) and d.id == "property" for d in member.decorator_list):
                    described(member, node.name + ".")
    return found


def test_signatures_are_real_and_the_stubs():
    """inspect.signature() (and so help()) shows each compiled function's real parameters, and
    they are the stubs' parameters, names, kinds and defaults."""
    kinds = {inspect.Parameter.POSITIONAL_OR_KEYWORD: "positional", inspect.Parameter.POSITIONAL_ONLY: "positional",
             inspect.Parameter.KEYWORD_ONLY: "keyword"}
    stubs = stub_signatures()
    checked = 0
    for name, expected in stubs.items():
        owner, _, attribute = name.rpartition(".")
        target = getattr(getattr(verbit, owner), attribute) if owner else getattr(verbit._verbit, attribute)
        if attribute in ("__exit__",):
            continue
        signature = inspect.signature(target)
        shown = [(p.name, kinds[p.kind], None if p.default is inspect.Parameter.empty else repr(p.default))
                 for p in signature.parameters.values()]
        assert shown == [(n, k, None if d is None else repr(ast.literal_eval(d))) for n, k, d in expected], name
        checked += 1
    assert checked >= 15
    assert "line_length=65" in pydoc.render_doc(verbit.encode)


def test_encode_bytes_gives_the_very_bytes_of_any_list(cli, latin1_list):
    data = sample_data(2000, seed=23)
    latin1 = verbit.Dictionary.from_file(latin1_list)
    for dictionary, options in ((None, []), (latin1, ["-F", str(latin1_list)])):
        text = verbit.encode_bytes(array.array("B", data), dictionary=dictionary, clock=9)
        assert isinstance(text, bytes)
        assert text == text_bytes(verbit.encode(data, dictionary=dictionary, clock=9))
        assert run_cli(cli, ["-D", *options], text).stdout == data
    assert b"\xe9" in verbit.encode_bytes(data, dictionary=latin1, clock=9)


def test_the_package_readmes_example_runs(tmp_path):
    readme = (Path(__file__).resolve().parents[1] / "README.md").read_text(encoding="utf-8")
    code = re.search(r"```python\n(.*?)```", readme, re.S).group(1)
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, cwd=tmp_path, check=False)
    assert result.returncode == 0, result.stderr
    assert verbit.decode((tmp_path / "cover.txt").read_bytes()) == b"any text, as a cover text\n"


USER_PROGRAM = '''
import array, io, mmap, pickle
from typing import List
import verbit

text: str = verbit.encode(array.array("B", b"abc"), clock=0)
raw: bytes = verbit.encode_bytes(memoryview(b"abc"), line_length=20)
data: bytes = verbit.decode(text, repairs=False, name="cover.txt")
dictionary = verbit.Dictionary.from_bytes(bytearray(b"a\\nb\\n"), name="ab", only="decode")
with verbit.open(io.BytesIO(), "wb", dictionary, clock=1) as writer:
    count: int = writer.write(b"x")
with verbit.open(io.BytesIO(raw)) as reader:
    back: bytes = reader.read()
with verbit.open("cover.txt", "wt", encoding="utf-8") as words:
    written: int = words.write("some text")
try:
    verbit.decode(raw)
except verbit.WordNotFound as failure:
    word: "str | None" = failure.word
    where: int = failure.line + failure.position
except verbit.FileError as failure:
    number: int = failure.errno
again: verbit.Error = pickle.loads(pickle.dumps(verbit.Error("message")))
checked_text: str = verbit.encode(b"data", checked="heavy")
corrected: List[verbit.Correction] = []
verbit.decode(checked_text, corrections=corrected.append)
lines: List[int] = [c.line for c in corrected]
with verbit.Decoder(io.BytesIO()) as checked_decoder:
    checked_decoder.write(checked_text)
corrected_words: List[str] = [c.found + c.corrected for c in checked_decoder.corrections]
with verbit.open(io.BytesIO(checked_text.encode()), "rb") as checked_reader:
    kept: List[verbit.Correction] = checked_reader.corrections
with verbit.open(io.BytesIO(), "wb", checked=True) as checked_writer:
    checked_writer.write(b"data")
'''


def test_the_package_and_a_users_program_type_check_strictly(tmp_path):
    """mypy --strict on the installed package, and on a program using it as its stubs promise."""
    pytest.importorskip("mypy", reason="no mypy (Debian's python3-mypy)")
    program = tmp_path / "user.py"
    program.write_text(USER_PROGRAM)
    for target in (["-p", "verbit"], [str(program)]):
        result = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(tmp_path / "cache"),
                                 *target], capture_output=True, text=True, cwd=tmp_path, check=False)
        assert result.returncode == 0, result.stdout + result.stderr
    # And it does find a fault.
    program.write_text(USER_PROGRAM + "wrong: int = verbit.encode(b'x')\n")
    result = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(tmp_path / "cache"),
                             str(program)], capture_output=True, text=True, cwd=tmp_path, check=False)
    assert result.returncode == 1 and "Incompatible types in assignment" in result.stdout
