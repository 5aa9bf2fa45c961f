# test_round_trip.py: data through encode and decode, one call and streaming, with each kind of
# dictionary, and the cover text the command line writes for the same data and clock second.
from __future__ import annotations

import io

import pytest
import verbit

from conftest import (
    PROSE,
    SOURCE_TREE,
    SYSTEM_WORDS,
    cli_encode_at_known_second,
    need,
    run_cli,
    sample_data,
    text_bytes,
)

SIZES = [0, 1, 2, 3, 7, 100, 4097, 70000]


def dictionaries(latin1_list):
    """(label, Dictionary, command-line options) for each kind of dictionary."""
    return [
        ("built-in", None, []),
        ("built-in object", verbit.Dictionary.builtin(), []),
        ("data/words", verbit.Dictionary.from_file(SOURCE_TREE / "data" / "words"), ["-F", str(SOURCE_TREE / "data" / "words")]),
        ("system list", verbit.Dictionary.from_file(need(SYSTEM_WORDS)), ["-F", str(SYSTEM_WORDS)]),
        ("prose", verbit.Dictionary.from_file(need(PROSE), prose=True), ["-T", str(PROSE)]),
        ("Latin-1 list", verbit.Dictionary.from_file(str(latin1_list)), ["-F", str(latin1_list)]),
    ]


@pytest.fixture(scope="module")
def all_dictionaries(latin1_list):
    return dictionaries(latin1_list)


def test_round_trips_with_every_kind_of_dictionary(all_dictionaries):
    for label, dictionary, _ in all_dictionaries:
        for size in SIZES:
            data = sample_data(size, seed=size + 1)
            text = verbit.encode(data, dictionary=dictionary, clock=size)
            assert isinstance(text, str)
            assert verbit.decode(text, dictionary=dictionary) == data, (label, size)
            assert verbit.decode(text_bytes(text), dictionary=dictionary) == data, (label, size)


def test_same_cover_text_as_the_command_line(cli, all_dictionaries):
    data = sample_data(3000, seed=7)
    for label, dictionary, options in all_dictionaries:
        for line_length in (65, 1, 20, 4096):
            arguments = [*options, "-L", str(line_length)]
            cli_text, second = cli_encode_at_known_second(cli, arguments, data)
            python_text = verbit.encode(data, dictionary=dictionary, line_length=line_length, clock=second)
            assert text_bytes(python_text) == cli_text, (label, line_length)


def test_command_line_decodes_python_texts_and_python_decodes_the_command_line(cli, all_dictionaries):
    data = sample_data(5000, seed=3)
    for label, dictionary, options in all_dictionaries:
        text = verbit.encode(data, dictionary=dictionary, clock=1234567)
        decoded = run_cli(cli, ["-D", *options], text_bytes(text))
        assert (decoded.returncode, decoded.stdout, decoded.stderr) == (0, data, b""), label
        cli_text = run_cli(cli, ["-E", *options], data).stdout
        assert verbit.decode(cli_text, dictionary=dictionary) == data, label


def test_the_clock_picks_only_the_decoy_and_is_taken_modulo_2_to_the_32():
    data = b"the same data"
    assert verbit.encode(data, clock=-1) == verbit.encode(data, clock=2**32 - 1)
    assert verbit.encode(data, clock=5) == verbit.encode(data, clock=5 + 2**32)
    first, second = verbit.encode(data, clock=0).split(), verbit.encode(data, clock=1).split()
    assert first[0] != second[0]
    assert first[1:] == second[1:]
    # Without a clock the current second is taken.
    assert verbit.encode(data).split()[1:] == first[1:]


def test_latin1_texts_keep_every_byte(latin1_list, cli):
    dictionary = verbit.Dictionary.from_file(latin1_list)
    data = sample_data(500, seed=9)
    text = verbit.encode(data, dictionary=dictionary, clock=42)
    assert any(0xDC80 <= ord(c) <= 0xDCFF for c in text)  # bytes that are no UTF-8
    raw = text_bytes(text)
    assert b"\xe9" in raw
    assert run_cli(cli, ["-D", "-F", str(latin1_list)], raw).stdout == data


def test_bytes_like_inputs_are_taken():
    data = sample_data(300)
    text = verbit.encode(bytearray(data), clock=3)
    assert verbit.encode(memoryview(data), clock=3) == text
    assert verbit.decode(bytearray(text_bytes(text))) == data
    assert verbit.decode(memoryview(text_bytes(text))) == data


def test_streams_give_the_same_text_and_bytes_however_the_input_is_cut(all_dictionaries):
    data = sample_data(200_000, seed=5)
    for label, dictionary, _ in all_dictionaries[:3]:
        whole = verbit.encode(data, dictionary=dictionary, clock=99)
        for piece in (1, 1000, 65536, len(data)):
            output = io.BytesIO()
            with verbit.Encoder(output, dictionary=dictionary, clock=99) as encoder:
                for at in range(0, len(data), piece):
                    assert encoder.write(data[at:at + piece]) == len(data[at:at + piece])
            assert encoder.finished
            assert output.getvalue() == text_bytes(whole), (label, piece)
            back = io.BytesIO()
            with verbit.Decoder(back, dictionary=dictionary) as decoder:
                for at in range(0, len(whole), piece):
                    decoder.write(whole[at:at + piece])  # str pieces
            assert back.getvalue() == data, (label, piece)


def test_file_helpers_round_trip(tmp_path):
    data = sample_data(1_000_000, seed=11)
    (tmp_path / "data").write_bytes(data)
    with open(tmp_path / "data", "rb") as source, open(tmp_path / "cover", "wb") as output:
        verbit.encode_file(source, output, line_length=50, clock=7)
    assert (tmp_path / "cover").read_bytes() == text_bytes(verbit.encode(data, line_length=50, clock=7))
    with open(tmp_path / "cover", "rb") as source, open(tmp_path / "back", "wb") as output:
        verbit.decode_file(source, output)
    assert (tmp_path / "back").read_bytes() == data
    # A text-mode source is read as str pieces.
    with open(tmp_path / "cover", encoding="utf-8", errors="surrogateescape", newline="") as source:
        output = io.BytesIO()
        verbit.decode_file(source, output)
    assert output.getvalue() == data


def test_options_reach_the_library():
    data = sample_data(2000)
    narrow = verbit.encode(data, line_length=10, clock=0)
    assert narrow != verbit.encode(data, clock=0)
    assert verbit.decode(narrow) == data
    # repairs=False takes words only as they stand: after a channel turned the spaces into
    # no-break spaces, the first line is then one unknown word.
    text = verbit.encode(data, clock=0)
    changed = text.replace(" ", "\u00a0")
    assert verbit.decode(changed) == data
    with pytest.raises(verbit.WordNotFound):
        verbit.decode(changed, repairs=False)


def test_dictionaries_loaded_for_one_direction():
    data = sample_data(10_000, seed=13)
    for load in (lambda only: verbit.Dictionary.builtin(only=only),
                 lambda only: verbit.Dictionary.from_file(need(SYSTEM_WORDS), only=only)):
        both, for_encoding, for_decoding = load(None), load("encode"), load("decode")
        text = verbit.encode(data, dictionary=for_encoding, clock=4)
        assert text == verbit.encode(data, dictionary=both, clock=4)
        assert verbit.decode(text, dictionary=for_decoding) == data
    # A list read for one direction refuses the other (verbit's own list, held whole in the
    # library, serves both whatever was asked).
    with pytest.raises(verbit.UsageError, match="loaded for decoding only"):
        verbit.encode(data, dictionary=for_decoding)
    with pytest.raises(verbit.UsageError, match="loaded for encoding only"):
        verbit.decode(text, dictionary=for_encoding)
    with pytest.raises(verbit.UsageError, match="only must be"):
        verbit.Dictionary.builtin(only="both")
