# _files.py: verbit.open(), cover text files as io objects: reading one gives the data it carries,
# writing to one takes data and writes its cover text, in binary or text mode, as gzip.open does.
"""verbit.open() and the readers and writers it gives."""

from __future__ import annotations

import builtins
import io
import os
from types import TracebackType
from typing import IO, Any, BinaryIO, Dict, List, Literal, Optional, Tuple, Type, Union, cast, overload

from ._corrections import Correction
from ._verbit import FEED_PIECE, Decoder, Dictionary, Encoder

__all__ = ["open", "CoverTextReader", "CoverTextWriter"]

_PathOrFile = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]", IO[Any]]


class _Kept:
    """The decoder's output: bytes kept until the reader hands them on."""

    def __init__(self) -> None:
        self.data = bytearray()

    def write(self, piece: bytes) -> int:
        self.data += piece
        return len(piece)


class _DecodedData(io.RawIOBase):
    """The data a cover text carries, decoded a piece of the text at a time as it is read."""

    def __init__(self, source: IO[Any], own_source: bool, decoder_options: Dict[str, Any]) -> None:
        super().__init__()
        self._source = source
        self._own_source = own_source
        self._kept = _Kept()
        self._decoder: Optional[Decoder] = Decoder(self._kept, **decoder_options)
        self._corrected = self._decoder  # kept past the end of the text, for its corrections
        self.name = getattr(source, "name", None)

    @property
    def corrections(self) -> List[Correction]:
        return self._corrected.corrections

    def readable(self) -> bool:
        return True

    def _decode_more(self) -> None:
        assert self._decoder is not None
        piece = self._source.read(FEED_PIECE)
        if piece is None:
            raise BlockingIOError("the source has no data ready: verbit reads blocking files")
        if piece:
            self._decoder.write(piece)
        else:
            decoder, self._decoder = self._decoder, None
            decoder.finish()

    def readinto(self, buffer: Any) -> int:
        if self.closed:
            raise ValueError("I/O operation on closed file.")
        while not self._kept.data and self._decoder is not None:
            self._decode_more()
        view = memoryview(buffer).cast("B")
        count = min(len(view), len(self._kept.data))
        view[:count] = self._kept.data[:count]
        del self._kept.data[:count]
        return count

    def close(self) -> None:
        if self.closed:
            return
        # A text not read to its end is dropped unchecked, as a file not read to its end would be.
        self._decoder = None
        try:
            if self._own_source:
                self._source.close()
        finally:
            super().close()


class CoverTextReader(io.BufferedReader):
    """A cover text read as the data it carries (verbit.open(file, "rb")).

    The data comes as the text is decoded: a read may give bytes of a text that later turns out
    damaged, and then raises verbit.DamagedText or verbit.WordNotFound: use the data only once a
    read has given b"" (the end).
    """

    @property
    def corrections(self) -> List[Correction]:
        """The words of a checked text corrected so far (verbit.Correction), as Decoder.corrections."""
        return cast(_DecodedData, self.raw).corrections


class CoverTextWriter(io.BufferedIOBase):
    """Data written as a cover text (verbit.open(file, "wb")): close() ends the text.

    A with block left by an exception leaves the text unfinished (it will not decode), so that a
    run cut short is never taken for the whole data.
    """

    def __init__(self, output: IO[Any], own_output: bool, encoder_options: Dict[str, Any]) -> None:
        super().__init__()
        self._output = output
        self._own_output = own_output
        self._encoder: Optional[Encoder] = Encoder(output, **encoder_options)
        self.name = getattr(output, "name", None)

    def writable(self) -> bool:
        return True

    def write(self, data: Any) -> int:
        if self._encoder is None:
            raise ValueError("write to closed file")
        return self._encoder.write(data)

    def flush(self) -> None:
        if self._encoder is None:
            return
        self._output.flush()

    def _end(self, failure: Optional[BaseException] = None) -> None:
        """Ends the text, or, after failure, leaves it unfinished; then closes the file."""
        if self._encoder is None:
            return
        encoder, self._encoder = self._encoder, None
        try:
            if failure is None:
                encoder.close()
            else:
                encoder.__exit__(type(failure), failure, failure.__traceback__)
            if not self._own_output:
                self._output.flush()
        finally:
            try:
                if self._own_output:
                    self._output.close()
            finally:
                super().close()

    def close(self) -> None:
        """End the text and close the file (one passed in stays open)."""
        self._end()

    @property
    def closed(self) -> bool:
        return self._encoder is None

    def __exit__(
        self,
        exc_type: Optional[Type[BaseException]],
        exc: Optional[BaseException],
        traceback: Optional[TracebackType],
    ) -> None:
        self._end(exc)


def _mode_of(mode: str) -> Tuple[str, bool]:
    """("r", "w" or "x", whether the data is text) for a mode such as "rb" or "wt"."""
    if not isinstance(mode, str):
        raise TypeError(f"mode must be a str, not {type(mode).__name__}")
    directions = [c for c in mode if c in "rwx"]
    if "a" in mode:
        raise ValueError(f"invalid mode: {mode!r}: a cover text cannot be appended to")
    if len(directions) != 1 or set(mode) - set("rwxbt") or len(set(mode)) != len(mode) or {"b", "t"} <= set(mode):
        raise ValueError(f"invalid mode: {mode!r}")
    return directions[0], "t" in mode


def _opened(file: _PathOrFile, mode: str) -> Tuple[IO[Any], bool]:
    """The binary file object for file, and whether it is ours to close."""
    if isinstance(file, (str, bytes, os.PathLike)):
        return builtins.open(file, mode + "b"), True
    needed = "read" if mode == "r" else "write"
    if not hasattr(file, needed):
        raise TypeError(f"file must be a path or a file object with {needed}(), not {type(file).__name__}")
    return file, False


_Checked = Union[bool, Literal["light", "default", "heavy"]]
_ReadBinary = Literal["r", "rb"]
_WriteBinary = Literal["w", "wb", "x", "xb"]
_Text = Literal["rt", "wt", "xt"]


@overload
def open(file: _PathOrFile, mode: _ReadBinary = ..., dictionary: Optional[Dictionary] = ..., *, line_length: int = ...,
         clock: Optional[int] = ..., repairs: bool = ..., checked: _Checked = ..., threads: int = ..., encoding: None = ..., errors: None = ...,
         newline: None = ...) -> CoverTextReader: ...
@overload
def open(file: _PathOrFile, mode: _WriteBinary, dictionary: Optional[Dictionary] = ..., *, line_length: int = ...,
         clock: Optional[int] = ..., repairs: bool = ..., checked: _Checked = ..., threads: int = ..., encoding: None = ..., errors: None = ...,
         newline: None = ...) -> CoverTextWriter: ...
@overload
def open(file: _PathOrFile, mode: _Text, dictionary: Optional[Dictionary] = ..., *, line_length: int = ...,
         clock: Optional[int] = ..., repairs: bool = ..., checked: _Checked = ..., threads: int = ..., encoding: Optional[str] = ..., errors: Optional[str] = ...,
         newline: Optional[str] = ...) -> io.TextIOWrapper: ...


def open(  # noqa: F811 (the overloads above give its types by mode)
    file: _PathOrFile,
    mode: str = "rb",
    dictionary: Optional[Dictionary] = None,
    *,
    line_length: int = 65,
    clock: Optional[int] = None,
    repairs: bool = True,
    checked: _Checked = False,
    threads: int = 1,
    encoding: Optional[str] = None,
    errors: Optional[str] = None,
    newline: Optional[str] = None,
) -> Union[CoverTextReader, CoverTextWriter, io.TextIOWrapper]:
    """Open a cover text file, as gzip.open() opens a compressed one.

    file is a path or a binary file object. mode "rb" (or "r") reads the data a cover text
    carries; "wb" (or "w") and "xb" take data and write its cover text, ended by close(). With
    "t" in the mode ("rt", "wt", "xt") the data is text, in an io.TextIOWrapper with encoding,
    errors and newline. A cover text cannot be appended to: "a" is refused. The other options are
    those of encode() (writing: checked=True writes the checked format) and decode() (reading,
    which reads either format); threads encodes or decodes on that many threads (0: one a core)
    with the same bytes; a path names the text in messages as the
    command line names its input file.
    """
    direction, text = _mode_of(mode)
    if not text and (encoding is not None or errors is not None or newline is not None):
        raise ValueError("encoding, errors and newline are for text mode")
    stream, own = _opened(file, direction)
    try:
        if direction == "r":
            name = os.fspath(file) if isinstance(file, (str, bytes, os.PathLike)) else None
            raw = _DecodedData(stream, own, {"dictionary": dictionary, "repairs": repairs, "name": name,
                                                "threads": threads})
            binary: Union[CoverTextReader, CoverTextWriter] = CoverTextReader(raw, FEED_PIECE)
        else:
            binary = CoverTextWriter(stream, own, {"dictionary": dictionary, "line_length": line_length, "clock": clock,
                                                   "checked": checked, "threads": threads})
    except BaseException:
        if own:
            stream.close()
        raise
    if text:
        # A binary io object, though the type stubs ask TextIOWrapper for an IO[bytes].
        return io.TextIOWrapper(cast(BinaryIO, binary), encoding=encoding, errors=errors, newline=newline)
    return binary
