# _errors.py: the exceptions verbit raises. Every one is a verbit.Error whose message is the
# command line's message for the same failure, word for word (without its final newline).
"""The exceptions of verbit; all are importable from the verbit package itself."""

from __future__ import annotations

import errno as _errno
from typing import Any, Dict, Optional, Tuple, Type, Union

__all__ = [
    "Error",
    "UsageError",
    "OutOfMemoryError",
    "FileError",
    "DictionaryError",
    "WordNotFound",
    "DamagedText",
]


def _rebuild(kind: Type[Error], arguments: Tuple[Any, ...], state: Dict[str, Any]) -> Error:
    """Makes an exception again from what __reduce__ kept: a pickled one comes back whole."""
    made = kind(*arguments)
    made.__dict__.update(state)
    return made


class Error(Exception):
    """A failure of verbit.

    message is what the command line prints for the same failure, word for word, without the
    newline that ends its last line (a failure of a decode may have a second line). partial is,
    for a decode asked for it with keep_partial=True, the bytes decoded before the failure, and
    None otherwise.
    """

    message: str
    partial: Optional[bytes]

    def __init__(self, message: str) -> None:
        super().__init__(message)
        self.message = message
        self.partial = None

    def __str__(self) -> str:
        return self.message

    def __reduce__(self) -> Tuple[Any, ...]:
        # The constructor's arguments are not always the exception's args (an OSError keeps its
        # errno there), so each kind is made again from its message and then given its state.
        return (_rebuild, (type(self), (self.message,), dict(self.__dict__)))


class UsageError(Error, ValueError):
    """A value verbit cannot take: a line length outside 1 to 4096, a stream used after its end."""


class OutOfMemoryError(Error, MemoryError):
    """Memory ran out while loading a dictionary or coding."""


class FileError(Error, OSError):
    """A dictionary file could not be opened or read.

    errno holds the system's error number and filename the file as it was given. A missing file
    raises a FileError that is also a FileNotFoundError, a refused one a PermissionError, and a
    folder an IsADirectoryError, as open() would.
    """

    def __new__(cls, message: str, errno: int = 0, filename: Optional[Union[str, bytes]] = None) -> "FileError":
        kind = _file_error_kinds.get(errno, cls) if cls is FileError else cls
        # OSError takes its errno, message and filename in __new__ when a class has its own.
        # (The type stubs give OSError no __new__ of its own, only object's.)
        if filename is None:
            return OSError.__new__(kind, errno, message)  # type: ignore[call-arg]
        return OSError.__new__(kind, errno, message, filename)  # type: ignore[call-arg]

    def __init__(self, message: str, errno: int = 0, filename: Optional[Union[str, bytes]] = None) -> None:
        self.message = message
        self.partial = None

    def __str__(self) -> str:
        return self.message

    def __reduce__(self) -> Tuple[Any, ...]:
        # Its kinds pickle as FileError, which makes the same kind again from the errno.
        kind = FileError if type(self) in _file_error_kinds.values() else type(self)
        return (_rebuild, (kind, (self.message, self.errno, self.filename), dict(self.__dict__)))


class _MissingFile(FileError, FileNotFoundError):
    pass


class _RefusedFile(FileError, PermissionError):
    pass


class _FolderNotFile(FileError, IsADirectoryError):
    pass


_file_error_kinds: Dict[int, Type[FileError]] = {
    _errno.ENOENT: _MissingFile,
    _errno.EACCES: _RefusedFile,
    _errno.EPERM: _RefusedFile,
    _errno.EISDIR: _FolderNotFile,
}


class DictionaryError(Error):
    """The dictionary cannot serve: too few words, or, for encoding, words that a cover text could
    not be read back from (an empty word, a word holding a delimiter, a word twice)."""


class WordNotFound(Error, ValueError):
    """The cover text holds a word that the dictionary does not.

    word is that word as it stands in the text (str, its bytes decoded from UTF-8 with
    surrogateescape), line its line in the text (the first line is 1) and position its number
    among the words after the decoy (the first is 1). Like every failure to read a text, it is a
    ValueError, as binascii's and json's are.
    """

    word: Optional[str]
    line: int
    position: int

    def __init__(self, message: str, word: Optional[str] = None, line: int = 0, position: int = 0) -> None:
        super().__init__(message)
        self.word = word
        self.line = line
        self.position = position


class DamagedText(Error, ValueError):
    """The cover text is damaged or incomplete: cut off, or changed so that it cannot be read."""


# They are verbit's exceptions, importable from the package itself; the kinds of FileError show
# as FileError.
for _name in __all__:
    globals()[_name].__module__ = "verbit"
for _kind in _file_error_kinds.values():
    _kind.__module__ = "verbit"
    _kind.__qualname__ = _kind.__name__ = "FileError"
del _name, _kind
