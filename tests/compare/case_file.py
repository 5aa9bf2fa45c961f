# case_file.py: reads tests/compare/cases.tsv, the one list of cases that every runner of the
# same-bytes table takes, and makes the input of each case, identical for all runners.
#
# A case is one line of five tab-separated fields: name, direction (encode, decode or list),
# dictionary (builtin, list:PATH or prose:PATH, paths from the top of the repository), input and
# options. Lines starting with "#" and empty lines are not cases; cases are numbered from 1 in
# the order they stand, and the number names their files (inputs/007.in, c-call/007.out...).
# The columns: the command line, and for C, Python and JavaScript the one-call functions and the
# streaming interface fed in pieces of an odd size.
#
# Inputs: empty, hex:A5B6, all-bytes, random:SIZE:SEED, file:PATH, or cover:CASE NAME followed by
# changes, each after a "|", made to that encode case's cover text (see TEXT_CHANGES).
# Options, separated by spaces: clock=SECOND (encode; default 1767225600), line=N (encode),
# verbose (-V), repairs=0 (decoding takes words only as they stand), partial (a failed decode
# gives what it decoded before the failure: the command line's standard output, the library's
# keep_partial), checked=light|default|heavy (encode a checked text: an option of the command line
# and the C API, not yet of the packages), runners=A,B (only these
# runners; "c", "python" and "js" stand for both columns of that language).
import os
import re

RUNNERS = ("cli", "c-stream", "c-call", "py-call", "py-stream", "js-call", "js-stream")
RUNNER_TITLES = {"cli": "CLI", "c-stream": "C stream", "c-call": "C call", "py-call": "Py call",
                 "py-stream": "Py stream", "js-call": "JS call", "js-stream": "JS stream"}
# Names in a case's runners= option for both columns of a language: its one-call functions and
# its streaming interface.
RUNNER_GROUPS = {"c": ("c-stream", "c-call"), "python": ("py-call", "py-stream"), "js": ("js-call", "js-stream")}
DEFAULT_CLOCK = 1767225600
DIRECTIONS = ("encode", "decode", "list")


class CaseError(Exception):
    pass


class Case:
    def __init__(self, number, name, direction, dictionary, input_recipe, options):
        self.number = number
        self.name = name
        self.direction = direction
        self.dictionary = dictionary
        self.input_recipe = input_recipe
        self.clock = DEFAULT_CLOCK
        self.line_length = None
        self.verbose = False
        self.partial = False
        self.repairs = True
        self.checked = None
        self.runners = RUNNERS
        for option in options.split():
            key, _, value = option.partition("=")
            if key == "clock":
                self.clock = int(value)
            elif key == "line":
                self.line_length = int(value)
            elif key == "verbose" and not value:
                self.verbose = True
            elif key == "partial" and not value:
                self.partial = True
            elif key == "repairs" and value in ("0", "1"):
                self.repairs = value == "1"
            elif key == "checked" and value in ("light", "default", "heavy"):
                self.checked = value
            elif key == "runners":
                chosen = []
                for runner in value.split(","):
                    chosen += RUNNER_GROUPS.get(runner, (runner,))
                unknown = [r for r in chosen if r not in RUNNERS]
                if unknown:
                    raise CaseError(f"case {number} ({name}): unknown runner {unknown[0]}")
                self.runners = tuple(r for r in RUNNERS if r in chosen)
            else:
                raise CaseError(f"case {number} ({name}): unknown option {option}")
        if direction not in DIRECTIONS:
            raise CaseError(f"case {number} ({name}): direction must be one of {', '.join(DIRECTIONS)}")
        kind, _, path = dictionary.partition(":")
        if self.partial and direction != "decode":
            raise CaseError(f"case {number} ({name}): partial is for decoding")
        if not (dictionary == "builtin" or (kind in ("list", "prose") and path)):
            raise CaseError(f"case {number} ({name}): dictionary must be builtin, list:PATH or prose:PATH")

    @property
    def file_stem(self):
        return f"{self.number:03d}"

    @property
    def dictionary_kind(self):
        return self.dictionary.partition(":")[0]

    @property
    def dictionary_path(self):
        return self.dictionary.partition(":")[2]


def read_cases(path):
    cases = []
    names = set()
    with open(path, encoding="utf-8") as f:
        for line_number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) == 4:
                fields.append("")
            if len(fields) != 5:
                raise CaseError(f"{path}:{line_number}: a case has 5 tab-separated fields, not {len(fields)}")
            case = Case(len(cases) + 1, *fields)
            if case.name in names:
                raise CaseError(f"{path}:{line_number}: a second case named {case.name}")
            names.add(case.name)
            cases.append(case)
    return cases


def pseudo_random_bytes(size, seed):
    """The stream the web page's node tests use: a 32-bit linear congruential generator's top byte."""
    out = bytearray(size)
    state = seed & 0xFFFFFFFF
    for i in range(size):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        out[i] = state >> 24
    return bytes(out)


# Changes made to a cover text, as the web page's node tests make them: on the text's bytes read
# as Latin-1 characters, so that a UTF-8 character is a run of them.
def _words_of(text):
    return [w for w in re.split(r"[\s.,?!]+", text) if w]


def _swap_word(text, first, second):
    words = _words_of(text)
    return text.replace(words[int(first)], words[int(second)], 1)


def _unknown_word(text, word):
    middle = text.index(" ", len(text) // 2)
    return f"{text[:middle]} {word}{text[middle:]}"


def _early_unknown_word(text, word):
    second = text.index(" ", text.index(" ") + 1)
    return f"{text[:second]} {word}{text[second:]}"


def _capitalise_line_starts(text):
    return re.sub(r"^([a-z])", lambda m: m.group(1).upper(), text, flags=re.M)


TEXT_CHANGES = {
    "swap-word": _swap_word,                                          # swap-word:A:B, word A's first place takes word B
    "half": lambda t: t[: len(t) // 2],                               # the first half, wherever it cuts
    "cut-at-word": lambda t: t[: t.rindex(" ", 0, len(t) // 2)],      # about half, ending with a whole word
    "unknown-word": _unknown_word,                                    # unknown-word:W, W put in after the middle
    "early-unknown-word": _early_unknown_word,                        # the same after the second word
    "nbsp": lambda t: t.replace(" ", "\u00c2\u00a0"),                 # spaces as UTF-8 no-break spaces
    "tabs": lambda t: t.replace(" ", "\t"),
    "capitals": _capitalise_line_starts,
    "space-line": lambda t: " \n" + t,                                # a first line of one space
    "curly": lambda t: t.replace("'", "\u00e2\u0080\u0099"),          # ' as U+2019 in UTF-8
    "decomposed": lambda t: t.replace("\u00c3\u00a9", "e\u00cc\u0081"),  # é as e and a combining acute
    "latin1-accent-lost": lambda t: t.replace("\u00e9", "e", 1),    # the first Latin-1 é as a plain e
    "crlf": lambda t: t.replace("\n", "\r\n"),                        # line ends of a mail channel
    "upper": lambda t: t.upper(),                                     # the whole text in capitals
    "zero-width": lambda t: t.replace("e", "e\u00e2\u0080\u008b", 3),  # U+200B after the first three e's
    "soft-hyphens": lambda t: t.replace("in", "i\u00c2\u00adn"),      # U+00AD inside words
}


def change_text(text_bytes, changes):
    text = text_bytes.decode("latin-1")
    for change in changes:
        name, *arguments = change.split(":")
        if name not in TEXT_CHANGES:
            raise CaseError(f"unknown change of a cover text: {name}")
        text = TEXT_CHANGES[name](text, *arguments)
    return text.encode("latin-1")


def make_input(case, root, cover_of):
    """The bytes case reads. cover_of(name) gives the cover text of the encode case so named."""
    recipe = case.input_recipe
    kind, _, rest = recipe.partition(":")
    if recipe == "empty":
        return b""
    if recipe == "all-bytes":
        return bytes(range(256))
    if kind == "hex":
        return bytes.fromhex(rest)
    if kind == "random":
        size, seed = rest.split(":")
        return pseudo_random_bytes(int(size), int(seed))
    if kind == "file":
        with open(os.path.join(root, rest), "rb") as f:
            return f.read()
    if kind == "cover":
        source, *changes = rest.split("|")
        return change_text(cover_of(source), changes)
    raise CaseError(f"case {case.number} ({case.name}): unknown input {recipe}")


def result_files(work, runner, case):
    base = os.path.join(work, runner, case.file_stem)
    return base + ".out", base + ".msg", base + ".result"
