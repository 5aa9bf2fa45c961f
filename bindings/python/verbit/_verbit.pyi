# _verbit.pyi: the types of verbit's compiled layer, re-exported by the verbit package.
from __future__ import annotations

import os
from types import TracebackType
from typing import Callable, Literal, Optional, Protocol, TypeVar, Union

# Any object with the buffer protocol, as the runtime takes it: bytes, bytearray, memoryview,
# array.array, mmap, numpy arrays...
from _typeshed import ReadableBuffer as _Buffer

from ._corrections import Correction

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
_Only = Literal["encode", "decode"]
_Messages = Callable[[str], object]
_Checked = Union[bool, Literal["light", "default", "heavy"]]
_Corrections = Callable[[Correction], object]

class _Writable(Protocol):
    def write(self, data: bytes, /) -> object: ...

FEED_PIECE: int

def version() -> str: ...

class Dictionary:
    """A loaded dictionary: verbit's own word list, a word list, or the words of prose."""

    @staticmethod
    def builtin(*, only: Optional[_Only] = None, messages: Optional[_Messages] = None) -> Dictionary: ...
    @staticmethod
    def from_file(
        path: _Path, prose: bool = False, *, only: Optional[_Only] = None, messages: Optional[_Messages] = None
    ) -> Dictionary: ...
    @staticmethod
    def from_bytes(
        data: _Buffer,
        prose: bool = False,
        name: str = "<bytes>",
        *,
        only: Optional[_Only] = None,
        messages: Optional[_Messages] = None,
    ) -> Dictionary: ...
    @property
    def word_count(self) -> int: ...
    @property
    def bits_per_word(self) -> int: ...
    @property
    def name(self) -> str: ...
    def write_list(self, file: Union[_Writable, _Path]) -> None: ...

def encode(
    data: _Buffer,
    dictionary: Optional[Dictionary] = None,
    line_length: int = 65,
    clock: Optional[int] = None,
    *,
    messages: Optional[_Messages] = None,
    checked: _Checked = False,
    threads: int = 1,
) -> str: ...
def encode_bytes(
    data: _Buffer,
    dictionary: Optional[Dictionary] = None,
    line_length: int = 65,
    clock: Optional[int] = None,
    *,
    messages: Optional[_Messages] = None,
    checked: _Checked = False,
    threads: int = 1,
) -> bytes: ...
def decode(
    text: Union[str, _Buffer],
    dictionary: Optional[Dictionary] = None,
    repairs: bool = True,
    keep_partial: bool = False,
    name: Optional[_Path] = None,
    *,
    messages: Optional[_Messages] = None,
    corrections: Optional[_Corrections] = None,
    threads: int = 1,
) -> bytes: ...

_S = TypeVar("_S", bound="_Stream")

class _Stream:
    """What the streaming encoder and decoder share. Only the stubs have it: at run time each is a
    class of its own."""

    def finish(self) -> None: ...
    def close(self) -> None: ...
    @property
    def finished(self) -> bool: ...
    def __enter__(self: _S) -> _S: ...
    def __exit__(
        self,
        exc_type: Optional[type[BaseException]],
        exc: Optional[BaseException],
        traceback: Optional[TracebackType],
    ) -> bool: ...

class Encoder(_Stream):
    """Streaming encoder: data in, cover text out to a binary file object."""

    def __init__(
        self,
        output: _Writable,
        dictionary: Optional[Dictionary] = None,
        line_length: int = 65,
        clock: Optional[int] = None,
        *,
        messages: Optional[_Messages] = None,
        checked: _Checked = False,
        threads: int = 1,
    ) -> None: ...
    def write(self, data: _Buffer) -> int: ...

class Decoder(_Stream):
    """Streaming decoder: cover text in, the bytes it carries out to a binary file object."""

    def __init__(
        self,
        output: _Writable,
        dictionary: Optional[Dictionary] = None,
        repairs: bool = True,
        keep_partial: bool = False,
        name: Optional[_Path] = None,
        *,
        messages: Optional[_Messages] = None,
        threads: int = 1,
    ) -> None: ...
    def write(self, data: Union[str, _Buffer]) -> int: ...
    @property
    def corrections(self) -> list[Correction]: ...
