# test_errors.py: failures raise verbit's exceptions, with the command line's message for the same
# failure word for word, and the facts (word, line, position, errno, partial) as attributes.
from __future__ import annotations

import errno
import io
import os
import pickle
import subprocess
import sys

import pytest
import verbit

from conftest import run_cli, sample_data, text_bytes, write_file


def cli_message(cli, arguments, data=b"", cwd=None):
    """verbit's standard error for a failing run, without the final newline."""
    result = subprocess.run([str(cli), *arguments], input=data, capture_output=True, cwd=cwd, check=False)
    assert result.returncode == 2, result
    assert result.stderr.endswith(b"\n")
    return result.stderr[:-1].decode("utf-8", "surrogateescape")


def text_with_unknown_word(data: bytes):
    """A text of data in which the fourth word of the second line is not a dictionary word, and
    that word's line and number among the words after the decoy."""
    lines = verbit.encode(data, clock=0).split("\n")
    words = lines[1].split(" ")
    words[3] = "Xyzzyq" + ("," if words[3].endswith(",") else "")
    lines[1] = " ".join(words)
    position = len(lines[0].split()) - 1 + 4
    return "\n".join(lines), position


def test_unknown_word(cli):
    text, position = text_with_unknown_word(sample_data(1000))
    with pytest.raises(verbit.WordNotFound) as raised:
        verbit.decode(text)
    failure = raised.value
    assert (failure.word, failure.line, failure.position) == ("Xyzzyq", 2, position)
    assert failure.message == 'Disaster!!  Word "Xyzzyq" not found in dictionary.'
    assert failure.message == cli_message(cli, ["-D"], text_bytes(text))
    assert str(failure) == failure.message
    assert isinstance(failure, verbit.Error) and failure.partial is None


def test_unknown_word_shows_escaped_but_the_attribute_keeps_its_bytes(cli):
    text = verbit.encode(sample_data(100), clock=0)
    first, rest = text.split(" ", 1)
    words = rest.split(" ")
    words[5] = "bad\x1bword"
    damaged = first + " " + " ".join(words)
    with pytest.raises(verbit.WordNotFound) as raised:
        verbit.decode(damaged)
    assert raised.value.word == "bad\x1bword"
    assert raised.value.message == cli_message(cli, ["-D"], text_bytes(damaged))
    assert "\x1b" not in raised.value.message


@pytest.mark.parametrize("name", [None, "cover"])
def test_damaged_text(cli, tmp_path, name):
    data = sample_data(1000)
    text = verbit.encode(data, clock=0)
    cut = text[: text.rindex(" ", 0, len(text) // 2)]  # the count word is then one no encoder wrote
    with pytest.raises(verbit.DamagedText) as raised:
        verbit.decode(cut, name=name)
    if name is None:
        assert raised.value.message == "Damaged or incomplete cover text in standard input."
        assert raised.value.message == cli_message(cli, ["-D"], text_bytes(cut))
    else:
        write_file(tmp_path, name, text_bytes(cut))
        assert raised.value.message == "Damaged or incomplete cover text in input file cover."
        assert raised.value.message == cli_message(cli, ["-D", name], cwd=tmp_path)


def test_partial_output_only_when_asked():
    data = sample_data(100_000)
    text = verbit.encode(data, clock=0)
    cut = text[: text.rindex(" ", 0, len(text) // 2)]
    with pytest.raises(verbit.DamagedText) as raised:
        verbit.decode(cut)
    assert raised.value.partial is None
    with pytest.raises(verbit.DamagedText) as raised:
        verbit.decode(cut, keep_partial=True)
    partial = raised.value.partial
    assert isinstance(partial, bytes) and 0 < len(partial) < len(data) and data.startswith(partial)
    # A stream writes bytes as they are done; after a failure the ones it still held go out only
    # with keep_partial.
    for keep_partial in (False, True):
        output = io.BytesIO()
        decoder = verbit.Decoder(output, keep_partial=keep_partial)
        with pytest.raises(verbit.DamagedText):
            decoder.write(cut)
            decoder.finish()
        assert data.startswith(output.getvalue())
        assert (output.getvalue() == partial) == keep_partial


def test_too_few_words(cli, tmp_path):
    one = write_file(tmp_path, "one", b"lonely\n")
    for dictionary in (verbit.Dictionary.from_file(one), verbit.Dictionary.from_bytes(b"lonely\n", name=str(one))):
        assert dictionary.word_count == 1
        for call in (lambda: verbit.encode(b"x", dictionary=dictionary),
                     lambda: verbit.decode("Lonely lonely.", dictionary=dictionary),
                     lambda: verbit.Encoder(io.BytesIO(), dictionary=dictionary),
                     lambda: verbit.Decoder(io.BytesIO(), dictionary=dictionary)):
            with pytest.raises(verbit.DictionaryError) as raised:
                call()
            assert raised.value.message == f"Word list file {one} has too few words (1): at least 2 are needed."
            assert raised.value.message == cli_message(cli, ["-E", "-F", str(one)], b"x")


def test_lists_that_cannot_encode_still_decode(cli, tmp_path):
    words = [f"w{n}" for n in range(300)]
    cases = {
        "twice": words + ["w7"],
        "empty": words[:10] + [""] + words[10:],
        "delimiter": words + ["a,b"],
    }
    clean = write_file(tmp_path, "clean", "".join(w + "\n" for w in words).encode())
    for name, listed in cases.items():
        path = write_file(tmp_path, name, "".join(w + "\n" for w in listed).encode())
        dictionary = verbit.Dictionary.from_file(path)
        with pytest.raises(verbit.DictionaryError) as raised:
            verbit.encode(b"data", dictionary=dictionary)
        assert raised.value.message == cli_message(cli, ["-E", "-F", str(path)], b"data"), name
        assert "cannot be decoded" in raised.value.message
        # Decoding takes such a list as the command line does: same bytes, or same message.
        verbit.Decoder(io.BytesIO(), dictionary=dictionary)
        text = run_cli(cli, ["-E", "-F", str(clean)], b"data").stdout
        by_cli = run_cli(cli, ["-D", "-F", str(path)], text)
        try:
            assert verbit.decode(text, dictionary=dictionary) == by_cli.stdout and by_cli.returncode == 0, name
        except verbit.Error as failure:
            assert failure.message + "\n" == by_cli.stderr.decode(), name


def test_dictionary_file_that_cannot_be_read(cli, tmp_path):
    missing = tmp_path / "missing"
    with pytest.raises(verbit.FileError) as raised:
        verbit.Dictionary.from_file(missing)
    failure = raised.value
    assert isinstance(failure, OSError) and isinstance(failure, verbit.Error)
    assert failure.errno == errno.ENOENT
    assert failure.message == cli_message(cli, ["-E", "-F", str(missing)], b"x")
    assert str(failure) == failure.message
    with pytest.raises(verbit.FileError) as raised:
        verbit.Dictionary.from_file(tmp_path)  # a folder
    assert raised.value.message == cli_message(cli, ["-E", "-F", str(tmp_path)], b"x")


@pytest.mark.parametrize("line_length", [0, -1, 4097, 2**40])
def test_line_length_out_of_range(line_length):
    with pytest.raises(verbit.UsageError) as raised:
        verbit.encode(b"x", line_length=line_length)
    assert isinstance(raised.value, ValueError)
    assert raised.value.message == f'The line length needs a number from 1 to 4096, not "{line_length}".'
    with pytest.raises(verbit.UsageError):
        verbit.Encoder(io.BytesIO(), line_length=line_length)
    assert verbit.decode(verbit.encode(b"x", line_length=4096)) == b"x"


def test_wrong_types():
    with pytest.raises(TypeError, match="bytes-like"):
        verbit.encode("a str")
    with pytest.raises(TypeError):
        verbit.decode(12)
    with pytest.raises(TypeError):
        verbit.encode(b"x", clock=1.5)
    with pytest.raises(TypeError):
        verbit.encode(b"x", dictionary="words")
    with pytest.raises(TypeError):
        verbit.Dictionary()


def test_a_failed_stream_stays_failed():
    text, _ = text_with_unknown_word(sample_data(1000))
    output = io.BytesIO()
    decoder = verbit.Decoder(output)
    with pytest.raises(verbit.WordNotFound):
        decoder.write(text)
    assert output.getvalue() == b""  # nothing of a failed text without keep_partial
    with pytest.raises(ValueError, match="failed"):
        decoder.write("more")
    with pytest.raises(ValueError, match="failed"):
        decoder.finish()
    decoder.close()


def test_streams_after_their_end():
    encoder = verbit.Encoder(io.BytesIO())
    encoder.finish()
    with pytest.raises(ValueError, match="finished"):
        encoder.write(b"x")
    encoder.close()
    encoder.close()


def test_a_with_block_that_raises_leaves_the_text_unfinished():
    output = io.BytesIO()
    with pytest.raises(KeyError):
        with verbit.Encoder(output, clock=0) as encoder:
            encoder.write(sample_data(100_000))
            raise KeyError("stop")
    assert not encoder.finished
    assert not output.getvalue().endswith(b".\n")
    with pytest.raises(ValueError, match="closed"):
        encoder.write(b"x")


def test_output_that_fails_raises_its_own_error():
    class Full(io.RawIOBase):
        def writable(self):
            return True

        def write(self, data):
            raise OSError(errno.ENOSPC, "No space left on device")

    with pytest.raises(OSError) as raised:
        verbit.encode_file(io.BytesIO(b"data"), Full(), clock=0)
    assert raised.value.errno == errno.ENOSPC
    with pytest.raises(OSError) as raised:
        verbit.Dictionary.builtin().write_list(Full())
    assert raised.value.errno == errno.ENOSPC
    # The text that did not reach the output is lost to it: the stream takes no more.
    encoder = verbit.Encoder(Full(), clock=0)
    with pytest.raises(OSError):
        encoder.write(sample_data(100_000))
    with pytest.raises(verbit.UsageError, match="failed"):
        encoder.write(b"more")


def test_memory_that_runs_out(tmp_path):
    # In a child whose address space ends a little past what it holds, the library's copy of a
    # large list cannot be made.
    script = tmp_path / "out_of_memory.py"
    script.write_text(
        "import resource, verbit\n"
        "data = b''.join(b'w%d\\n' % n for n in range(3_000_000))\n"
        "with open('/proc/self/statm') as f:\n"
        "    held = int(f.read().split()[0]) * resource.getpagesize()\n"
        "resource.setrlimit(resource.RLIMIT_AS, (held + 16 * 1024 * 1024, resource.RLIM_INFINITY))\n"
        "try:\n"
        "    verbit.Dictionary.from_bytes(data, name='big')\n"
        "except verbit.OutOfMemoryError as failure:\n"
        "    print(isinstance(failure, MemoryError), failure.message)\n"
    )
    result = subprocess.run([sys.executable, str(script)], capture_output=True, text=True, check=False)
    assert (result.returncode, result.stdout) == (0, "True Cannot allocate memory for word list file big.\n"), result.stderr


def test_failures_to_read_a_file_are_the_systems_kinds(tmp_path):
    """A FileError is also the OSError kind open() raises, and names the file as it was given."""
    missing = tmp_path / "missing"
    secret = write_file(tmp_path, "secret", b"a\nb\n")
    secret.chmod(0)
    cases = [(missing, FileNotFoundError, errno.ENOENT), (str(tmp_path), IsADirectoryError, errno.EISDIR)]
    if os.geteuid() != 0:  # root reads any file
        cases.append((secret, PermissionError, errno.EACCES))
    for path, kind, number in cases:
        with pytest.raises(kind) as raised:
            verbit.Dictionary.from_file(path)
        failure = raised.value
        assert isinstance(failure, verbit.FileError), path
        assert (failure.errno, failure.filename) == (number, os.fspath(path))
        assert str(failure) == failure.message and str(path) in failure.message
        assert type(failure).__name__ == "FileError"


def raised_by(call):
    try:
        call()
    except verbit.Error as failure:
        return failure
    raise AssertionError("no failure")


def test_exceptions_survive_pickling(tmp_path):
    text, _ = text_with_unknown_word(sample_data(1000))
    cut = verbit.encode(sample_data(100_000), clock=0)[:200_000]
    failures = [
        raised_by(lambda: verbit.decode(text)),
        raised_by(lambda: verbit.decode(cut, keep_partial=True)),
        raised_by(lambda: verbit.Dictionary.from_file(tmp_path / "missing")),
        raised_by(lambda: verbit.encode(b"x", line_length=0)),
        raised_by(lambda: verbit.Dictionary.from_bytes(b"one\n").word_count and verbit.encode(
            b"x", dictionary=verbit.Dictionary.from_bytes(b"one\n"))),
    ]
    assert [type(f).__name__ for f in failures] == [
        "WordNotFound", "DamagedText", "FileError", "UsageError", "DictionaryError"]
    assert failures[1].partial
    for failure in failures:
        again = pickle.loads(pickle.dumps(failure))
        assert type(again) is type(failure)
        assert (str(again), again.args, again.__dict__) == (str(failure), failure.args, failure.__dict__)
    missing = pickle.loads(pickle.dumps(failures[2]))
    assert isinstance(missing, FileNotFoundError)
    assert (missing.errno, missing.filename, missing.strerror) == (errno.ENOENT, str(tmp_path / "missing"), missing.message)


def test_decode_failures_are_value_errors():
    text, _ = text_with_unknown_word(sample_data(1000))
    for call in (lambda: verbit.decode(text), lambda: verbit.decode("Cut")):
        with pytest.raises(ValueError):
            call()


def test_a_nul_in_a_path_or_name_is_refused(tmp_path):
    bad = str(tmp_path / "list\0tail")
    text = verbit.encode(b"data", clock=0)
    for call in (
        lambda: verbit.Dictionary.from_file(bad),
        lambda: verbit.Dictionary.from_file(os.fsencode(bad)),
        lambda: verbit.Dictionary.from_bytes(b"a\nb\n", name="list\0tail"),
        lambda: verbit.decode(text, name=bad),
        lambda: verbit.Decoder(io.BytesIO(), name=bad),
        lambda: verbit.Dictionary.builtin().write_list(bad),
    ):
        with pytest.raises(ValueError, match="null byte"):
            call()
    assert list(tmp_path.iterdir()) == []  # not list, nor anything else cut at the NUL


def test_a_readinto_that_lies_about_its_count_is_refused():
    class Lying(io.RawIOBase):
        def __init__(self, count):
            self.count = count
            self.calls = 0

        def readable(self):
            return True

        def readinto(self, buffer):
            self.calls += 1
            if self.calls > 3:  # a loop that never ends would fail here instead of hanging
                raise AssertionError("readinto called again after a count it could not have read")
            buffer[:4] = b"data"
            return self.count(len(buffer))

    for count in (lambda room: -1, lambda room: room + 1, lambda room: 2**40):
        source = Lying(count)
        with pytest.raises(OSError, match="readinto"):
            verbit.encode_file(source, io.BytesIO(), clock=0)
        assert source.calls == 1
