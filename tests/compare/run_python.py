# run_python.py: the Python columns of the same-bytes table. Runs every case of the case file
# through the verbit package, as a Python program uses it, and writes what it gave beside the
# other runners' results (WORK/py-call or WORK/py-stream: NNN.out, .msg, .result; see
# compare_runner.c).
#
#   PYTHON run_python.py --call|--stream CASES WORK      (PYTHON: one that imports verbit)
#
# --call: verbit.encode and verbit.decode on the whole input, and Dictionary.write_list to a file
# object. Texts come back as str and are written as their bytes (UTF-8 with surrogateescape, which
# keeps every byte); decoding is given the text as str, as a program holding a text does.
# --stream: verbit.Encoder and verbit.Decoder writing to a file object, fed the input's bytes in
# pieces of an odd size that cut words and UTF-8 characters anywhere, and write_list to a path.
# What a failed stream wrote is dropped, as the command line removes its output file.
# The package's messages are the command line's without the line break that ends the last line:
# the runner puts it back, and nothing else, before they are compared.
import io
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case_file  # noqa: E402

import verbit  # noqa: E402

# The C API's codes for the package's exceptions, most specific first.
EXCEPTION_CODES = [
    ("WordNotFound", "WORD_NOT_FOUND"),
    ("DamagedText", "DAMAGED"),
    ("DictionaryError", "DICTIONARY"),
    ("UsageError", "USAGE"),
    ("OutOfMemoryError", "MEMORY"),
    ("FileError", "READ"),
]


def code_of(error):
    for name, code in EXCEPTION_CODES:
        kind = getattr(verbit, name, None)
        if kind is not None and isinstance(error, kind):
            return code
    return "NOT_VERBIT " + type(error).__name__


def message_of(error):
    """The command line's text: the package's .message and the line break that ends it."""
    message = getattr(error, "message", None)
    return (message if isinstance(message, str) else str(error)) + "\n"


def describe(error):
    result = "error " + code_of(error)
    if code_of(error) == "WORD_NOT_FOUND":
        word = error.word
        word = word if isinstance(word, bytes) else word.encode("utf-8", "surrogateescape")
        result += f" word={word.hex()} line={error.line} position={error.position}"
    return result


def load_dictionary(case):
    if case.dictionary_kind == "builtin":
        return None
    return verbit.Dictionary.from_file(case.dictionary_path, prose=case.dictionary_kind == "prose")


PIECE = 1021  # another size than the C and JavaScript runners feed, to cut elsewhere


def run_call(case, data):
    """What the case gives through the one-call functions: output bytes."""
    dictionary = load_dictionary(case)
    if case.direction == "list":
        if dictionary is None:
            dictionary = verbit.Dictionary.builtin()
        out = io.BytesIO()
        dictionary.write_list(out)
        return out.getvalue()
    if case.direction == "encode":
        arguments = {"dictionary": dictionary, "clock": case.clock}
        if case.line_length is not None:
            arguments["line_length"] = case.line_length
        text = verbit.encode(data, **arguments)
        if not isinstance(text, str):
            raise TypeError(f"verbit.encode gave {type(text).__name__}, not str")
        return text.encode("utf-8", "surrogateescape")
    text = data.decode("utf-8", "surrogateescape")
    out = verbit.decode(text, dictionary=dictionary, repairs=case.repairs, keep_partial=case.partial)
    if not isinstance(out, bytes):
        raise TypeError(f"verbit.decode gave {type(out).__name__}, not bytes")
    return out


def run_stream(case, data, work):
    """What the case gives through the streaming objects: output bytes."""
    dictionary = load_dictionary(case)
    if case.direction == "list":
        if dictionary is None:
            dictionary = verbit.Dictionary.builtin()
        path = os.path.join(work, "py-stream", case.file_stem + ".list")
        dictionary.write_list(path)
        with open(path, "rb") as f:
            listed = f.read()
        os.remove(path)
        return listed
    out = io.BytesIO()
    if case.direction == "encode":
        line_length = 65 if case.line_length is None else case.line_length
        stream = verbit.Encoder(out, dictionary, line_length, case.clock)
    else:
        stream = verbit.Decoder(out, dictionary, case.repairs, case.partial)
    try:
        with stream:
            for at in range(0, len(data), PIECE):
                stream.write(data[at : at + PIECE])
    except verbit.Error as error:
        # With keep_partial the output holds what was decoded before the failure.
        if case.partial:
            error.partial = out.getvalue()
        raise
    return out.getvalue()


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("--call", "--stream"):
        sys.exit("usage: run_python.py --call|--stream CASES WORK")
    mode, cases_path, work = sys.argv[1:]
    runner = "py-call" if mode == "--call" else "py-stream"
    for case in case_file.read_cases(cases_path):
        if runner not in case.runners:
            continue
        if case.verbose:
            raise case_file.CaseError(f"case {case.number} ({case.name}): the package has no verbose runs")
        with open(os.path.join(work, "inputs", case.file_stem + ".in"), "rb") as f:
            data = f.read()
        out_path, msg_path, result_path = case_file.result_files(work, runner, case)
        output = None
        try:
            output = run_call(case, data) if runner == "py-call" else run_stream(case, data, work)
            result, message = "ok", ""
        except (verbit.Error, OSError, MemoryError, ValueError) as error:
            result, message = describe(error), message_of(error)
            if case.partial:
                output = getattr(error, "partial", None)
        if os.path.exists(out_path):
            os.remove(out_path)
        if output is not None:
            with open(out_path, "wb") as f:
                f.write(output)
        with open(msg_path, "wb") as f:
            f.write(message.encode("utf-8", "surrogateescape"))
        with open(result_path, "w", encoding="utf-8") as f:
            f.write(result + "\n")


if __name__ == "__main__":
    main()
