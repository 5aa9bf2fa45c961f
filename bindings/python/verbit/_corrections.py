# _corrections.py: verbit.Correction, one word a decoder put right in a checked text: where it
# stood, the word as the text had it, and the word put in its place.
"""verbit.Correction."""

from __future__ import annotations

from typing import NamedTuple

__all__ = ["Correction"]


class Correction(NamedTuple):
    """A word a checked text's decoder corrected.

    line is the word's line in the text (the first is 1); found the word as the text had it ("" when
    a word was missing there); corrected the word put in its place ("" when the word was one too
    many and was dropped).
    """

    line: int
    found: str
    corrected: str
