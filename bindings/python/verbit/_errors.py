# _errors.py: the exceptions verbit raises. Every one is a verbit.Error whose message is the
# command line's message for the same failure, word for word (without its final newline).
"""The exceptions of verbit; all are importable from the verbit package itself."""

from __future__ import annotations

from typing import Optional

__all__ = [
    "Error",
    "UsageError",
    "OutOfMemoryError",
    "FileError",
    "DictionaryError",
    "WordNotFound",
    "DamagedText",
]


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


class UsageError(Error, ValueError):
    """A value verbit cannot take: a line length outside 1 to 4096, a stream used after its end."""


class OutOfMemoryError(Error, MemoryError):
    """Memory ran out while loading a dictionary or coding."""


class FileError(Error, OSError):
    """A dictionary file could not be opened or read (errno holds the system's error number)."""

    def __init__(self, message: str, errno: int = 0) -> None:
        OSError.__init__(self, errno, message)
        self.message = message
        self.partial = None

    def __str__(self) -> str:
        return self.message


class DictionaryError(Error):
    """The dictionary cannot serve: too few words, or, for encoding, words that a cover text could
    not be read back from (an empty word, a word holding a delimiter, a word twice)."""


class WordNotFound(Error):
    """The cover text holds a word that the dictionary does not.

    word is that word as it stands in the text (str, its bytes decoded from UTF-8 with
    surrogateescape), line its line in the text (the first line is 1) and position its number
    among the words after the decoy (the first is 1).
    """

    word: Optional[str]
    line: int
    position: int

    def __init__(self, message: str, word: Optional[str] = None, line: int = 0, position: int = 0) -> None:
        super().__init__(message)
        self.word = word
        self.line = line
        self.position = position


class DamagedText(Error):
    """The cover text is damaged or incomplete: cut off, or changed so that it cannot be read."""


# They are verbit's exceptions, importable from the package itself.
for _name in __all__:
    globals()[_name].__module__ = "verbit"
del _name
