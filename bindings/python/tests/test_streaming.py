# test_streaming.py: the file helpers go through the streaming path: input read in pieces of
# FEED_PIECE bytes, output written as it is done, never the whole stream held at once.
from __future__ import annotations

import io

import verbit

from conftest import sample_data, text_bytes

STREAM_SIZE = 16 * 1024 * 1024


class Recording(io.RawIOBase):
    """A binary file object that records the sizes asked of it and given to it."""

    def __init__(self, data: bytes = b""):
        self.source = io.BytesIO(data)
        self.kept = bytearray()
        self.asked = []
        self.written = []

    def readable(self):
        return True

    def writable(self):
        return True

    def readinto(self, buffer):
        self.asked.append(len(buffer))
        return self.source.readinto(buffer)

    def write(self, data):
        self.written.append(len(data))
        self.kept += data
        return len(data)


def check_streamed(source: Recording, output: Recording, input_size: int):
    assert max(source.asked) == verbit.FEED_PIECE
    assert len(source.asked) >= input_size // verbit.FEED_PIECE
    # Output leaves piece by piece, each a few times a piece at most.
    assert len(output.written) >= input_size // verbit.FEED_PIECE
    assert max(output.written) < 16 * verbit.FEED_PIECE


def test_a_16_mib_stream_goes_through_in_pieces():
    data = sample_data(STREAM_SIZE, seed=16)
    source, cover = Recording(data), Recording()
    verbit.encode_file(source, cover, clock=16)
    check_streamed(source, cover, len(data))

    text_source, back = Recording(bytes(cover.kept)), Recording()
    verbit.decode_file(text_source, back)
    check_streamed(text_source, back, len(cover.kept))
    assert bytes(back.kept) == data
    # The same text as the one call.
    assert bytes(cover.kept) == text_bytes(verbit.encode(data, clock=16))


def test_one_large_write_is_fed_in_pieces():
    data = sample_data(4 * verbit.FEED_PIECE + 5)
    output = Recording()
    with verbit.Encoder(output, clock=1) as encoder:
        encoder.write(data)
    assert len(output.written) >= 4
    assert bytes(output.kept) == text_bytes(verbit.encode(data, clock=1))


def test_sources_without_readinto_are_read():
    class Reads:
        def __init__(self, data):
            self.data = io.BytesIO(data)

        def read(self, size):
            return self.data.read(size)

    data = sample_data(300_000)
    output = io.BytesIO()
    verbit.encode_file(Reads(data), output, clock=2)
    back = io.BytesIO()
    verbit.decode_file(Reads(output.getvalue()), back)
    assert back.getvalue() == data
