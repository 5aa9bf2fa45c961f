# __main__.py: python -m verbit, the command line's options over the package, for a machine that
# has Python but not the verbit program: the same texts, the same messages, status 0 or 2.
"""python -m verbit [-E | -D] [-C | --checks=strength] [-F file | -T file] [-J n] [-L n] [-V] [-W file] [input [output]]"""

from __future__ import annotations

import argparse
import os
import sys
from typing import BinaryIO, Callable, List, Literal, Optional, Tuple, Union

import verbit


class _Refused(Exception):
    """A run that ends with status 2 and this message."""


class _Spelled(argparse.Action):
    """Keeps the value with the spelling of the option that gave it, for the message that refuses it."""

    def __call__(self, parser: argparse.ArgumentParser, namespace: argparse.Namespace, values: object,
                 option_string: Optional[str] = None) -> None:
        setattr(namespace, self.dest, (option_string, values))


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(
        prog="python -m verbit", add_help=False,
        description="Encode any file as dictionary words dressed as prose (-E), or decode such a text (-D); "
                    "the options of the verbit program.")
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("-D", "--decode", action="store_true", help="decode")
    mode.add_argument("-E", "--encode", action="store_true", help="encode")
    parser.add_argument("-C", "--checked", action="store_true",
                        help="write the checked format, which corrects damaged words")
    parser.add_argument("--checks", metavar="strength", help="the checked format, light, default or heavy")
    parser.add_argument("-F", "--file", metavar="file", help="use <file> as dictionary")
    parser.add_argument("-J", "--threads", metavar="n", action=_Spelled,
                        help="encode or decode a long input on n threads (1 <= n <= 256)")
    parser.add_argument("-L", "--line-length", metavar="n", help="break lines at n characters (1 <= n <= 4096)")
    parser.add_argument("-T", "--text", metavar="file", help="take dictionary from text file")
    parser.add_argument("-U", "-h", "--help", action="help", help="print this message")
    parser.add_argument("-V", "--verbose", action="store_true", help="make extra checks, show all warnings")
    parser.add_argument("-W", "--write", metavar="file", help="write dictionary to file")
    parser.add_argument("--version", action="version", version=f"verbit {verbit.__version__}")
    parser.add_argument("input", nargs="?", default="-", help="the input file (default: standard input)")
    parser.add_argument("output", nargs="?", default="-", help="the output file (default: standard output)")
    return parser


def _line_length(given: Optional[str]) -> int:
    if given is None:
        return 65
    try:
        value = int(given, 10)
    except ValueError:
        value = 0
    if not 1 <= value <= 4096:
        raise _Refused(f'-L needs a number from 1 to 4096, not "{given}".')
    return value


def _threads(given: Optional[Tuple[str, str]]) -> int:
    # As the program: one a core, up to eight, unless the option says.
    if given is None:
        return min(os.cpu_count() or 1, 8)
    spelled, text = given
    value = int(text, 10) if text.isdigit() else 0
    if not 1 <= value <= 256:
        raise _Refused(f'{spelled} needs a number from 1 to 256, not "{text}".')
    return value


def _checked(options: argparse.Namespace) -> Union[bool, Literal["light", "default", "heavy"]]:
    if options.checks is None:
        return bool(options.checked)
    if options.checks not in ("light", "default", "heavy"):
        raise _Refused(f'--checks needs light, default or heavy, not "{options.checks}".')
    strength: Literal["light", "default", "heavy"] = options.checks
    return strength


def _lines(lines: List[int]) -> str:
    """'on line 3', or 'on lines 12, 40 and 41', as the program lists them."""
    ordered = [str(line) for line in sorted(set(lines))]
    if len(ordered) == 1:
        return f"on line {ordered[0]}"
    return "on lines " + ", ".join(ordered[:-1]) + " and " + ordered[-1]


def _dictionary(options: argparse.Namespace,
                messages: Optional[Callable[[str], object]]) -> Optional[verbit.Dictionary]:
    only: Optional[Literal["encode", "decode"]] = "decode" if options.decode else "encode" if options.encode else None
    if options.file is not None and options.text is not None:
        raise _Refused("-F and -T cannot be given together.")
    if options.file is not None:
        return verbit.Dictionary.from_file(options.file, only=only, messages=messages)
    if options.text is not None:
        return verbit.Dictionary.from_file(options.text, prose=True, only=only, messages=messages)
    if options.verbose or options.write is not None:
        return verbit.Dictionary.builtin(only=only, messages=messages)
    return None  # verbit's own list, as the library keeps it


def _input(name: str) -> BinaryIO:
    if name == "-":
        return sys.stdin.buffer
    try:
        return open(name, "rb")
    except OSError as failure:
        raise _Refused(f"Cannot open input file {name}: {failure.strerror}") from None


def _output(name: str) -> BinaryIO:
    if name == "-":
        return sys.stdout.buffer
    try:
        return open(name, "wb")
    except OSError as failure:
        raise _Refused(f"Cannot open output file {name}: {failure.strerror}") from None


def _run(options: argparse.Namespace) -> None:
    line_length = _line_length(options.line_length)
    checked = _checked(options)
    threads = _threads(options.threads)

    def say(line: str) -> None:
        print(line, file=sys.stderr)

    messages = say if options.verbose else None
    dictionary = _dictionary(options, messages)
    if options.write is not None:
        assert dictionary is not None
        dictionary.write_list(options.write)  # a file, even one named "-", as the program writes it
        if not (options.encode or options.decode):
            return
    if not (options.encode or options.decode):
        raise _Refused("Give -E to encode or -D to decode.  Use -U for the list of options.")
    source, output = _input(options.input), _output(options.output)
    try:
        if options.encode:
            verbit.encode_file(source, output, dictionary, line_length, messages=messages, checked=checked,
                               threads=threads)
        else:
            name = None if options.input == "-" else options.input
            corrected: List[verbit.Correction] = []
            verbit.decode_file(source, output, dictionary, name=name, messages=messages,
                               corrections=corrected.append, threads=threads)
            # Under -V the library has said so itself, with each word.
            if corrected and messages is None:
                count = len(corrected)
                say(f"{count} word{'' if count == 1 else 's'} corrected, {_lines([c.line for c in corrected])}.")
        output.flush()
    finally:
        for stream in (source, output):
            if stream not in (sys.stdin.buffer, sys.stdout.buffer):
                stream.close()


def main(arguments: Optional[List[str]] = None) -> int:
    """Runs the command line; gives its status: 0 done, 2 failed (the message on standard error)."""
    options = _parser().parse_args(arguments)
    try:
        _run(options)
    except (_Refused, verbit.Error) as failure:
        print(failure, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
