# __init__.py: the verbit package: any bytes as a cover text of dictionary words dressed as prose,
# and back, through verbit's C library. The streaming helpers over file objects live here.
"""verbit: turn any bytes into a cover text of dictionary words dressed as prose, and back.

    >>> import verbit
    >>> text = verbit.encode(b"Hello", clock=0)
    >>> verbit.decode(text)
    b'Hello'

Texts are str: the bytes of the cover text decoded from UTF-8 with errors="surrogateescape", so
that a text made with a word list in another encoding (Latin-1) keeps every byte;
text.encode("utf-8", "surrogateescape") gives the bytes the command line writes. decode() takes
such a str or the bytes themselves.

The first word of a text is a decoy picked by the clock's second; clock=SECOND (any integer,
taken modulo 2**32 as the command line takes the time) makes a text reproducible, and the same
data, dictionary, line length and second give the very bytes `verbit -E` gives at that second.

checked=True (or "light", "default", "heavy") writes the checked format, whose decoder corrects
damaged, lost, added and swapped words and says which (verbit.Correction); any decoder reads
either format without being told.

Failures raise verbit.Error or one of its kinds, whose message is the command line's message.
The library works with the GIL released, so other Python threads run meanwhile.
"""

from __future__ import annotations

import os
from typing import BinaryIO, Callable, Literal, Optional, Union

from ._errors import (
    DamagedText,
    DictionaryError,
    Error,
    FileError,
    OutOfMemoryError,
    UsageError,
    WordNotFound,
)
from ._corrections import Correction
from ._files import CoverTextReader, CoverTextWriter, open
from ._verbit import FEED_PIECE, Decoder, Dictionary, Encoder, decode, encode, encode_bytes, version as _library_version

__all__ = [
    "__version__",
    "encode",
    "encode_bytes",
    "decode",
    "encode_file",
    "decode_file",
    "open",
    "CoverTextReader",
    "CoverTextWriter",
    "Dictionary",
    "Encoder",
    "Decoder",
    "Correction",
    "Error",
    "UsageError",
    "OutOfMemoryError",
    "FileError",
    "DictionaryError",
    "WordNotFound",
    "DamagedText",
]

__version__: str = _library_version()

def _copy_into(source: BinaryIO, stream: Union[Encoder, Decoder]) -> None:
    """Feed everything source holds into stream, FEED_PIECE bytes at a time."""
    readinto = getattr(source, "readinto", None)
    if readinto is not None:
        buffer = bytearray(FEED_PIECE)
        view = memoryview(buffer)
        while True:
            got = readinto(buffer)
            if got is None:
                raise BlockingIOError("the source has no data ready: verbit reads blocking files")
            # A count outside what was offered would loop for ever (-1) or feed stale bytes.
            if not 0 <= got <= len(buffer):
                raise OSError(f"readinto() returned {got}, outside 0 to {len(buffer)}, the bytes it was offered")
            if not got:
                return
            stream.write(view[:got])
    read = source.read
    while True:
        piece = read(FEED_PIECE)
        if piece is None:
            raise BlockingIOError("the source has no data ready: verbit reads blocking files")
        if not piece:
            return
        stream.write(piece)


def encode_file(
    source: BinaryIO,
    output: BinaryIO,
    dictionary: Optional[Dictionary] = None,
    line_length: int = 65,
    clock: Optional[int] = None,
    *,
    messages: Optional[Callable[[str], object]] = None,
    checked: Union[bool, Literal["light", "default", "heavy"]] = False,
    threads: int = 1,
) -> None:
    """Encode everything a binary file object holds into cover text written to another.

    The data is read and the text written in pieces, so memory stays flat whatever the size.
    The options are those of encode(). The output file is not closed.
    """
    with Encoder(output, dictionary, line_length, clock, messages=messages, checked=checked, threads=threads) as encoder:
        _copy_into(source, encoder)


def decode_file(
    source: BinaryIO,
    output: BinaryIO,
    dictionary: Optional[Dictionary] = None,
    repairs: bool = True,
    keep_partial: bool = False,
    name: Optional[Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]] = None,
    *,
    messages: Optional[Callable[[str], object]] = None,
    corrections: Optional[Callable[[Correction], object]] = None,
    threads: int = 1,
) -> None:
    """Decode the cover text a file object holds (binary, or text) into bytes written to another.

    Memory stays flat whatever the size. The decoded bytes are written as they are done, so
    after a failure output may already hold the beginning of the data: do not use it. With
    keep_partial=True it also gets the bytes decoded up to the failure. The options are those
    of decode(), corrections too: it is passed the words of a checked text corrected, once the
    text is decoded or has failed. The output file is not closed.
    """
    decoder = Decoder(output, dictionary, repairs, keep_partial, name, messages=messages, threads=threads)
    try:
        with decoder:
            _copy_into(source, decoder)
    finally:
        if corrections is not None:
            for correction in decoder.corrections:
                corrections(correction)
