#!/usr/bin/env python3
# compare.py: the same-bytes table. Makes the inputs of every case in cases.tsv, has each runner
# (the command line; the C API, Python and JavaScript each in one call and streamed) run all of
# them, and prints a table of case by runner, "same" or what differed, failing on any difference.
#
#   compare.py --verbit PATH --c-runner PATH --python PATH --node PATH --js-package DIR [--work DIR]
#
# Every runner is needed: one that is not given, or that fails to run, fails the comparison with
# a message that says so, and its column shows "not run". A case that a runner does not take
# (its runners= option leaves it out, because that side has no such option) shows "n/a".
import argparse
import difflib
import os
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import case_file  # noqa: E402
import run_cli  # noqa: E402

root = os.path.dirname(os.path.dirname(here))


def prepare_inputs(cases, verbit, work):
    """Writes inputs/NNN.in for every case. A cover text an input is made from is the command
    line's, made at its case's clock second; every runner then decodes the same bytes."""
    by_name = {case.name: case for case in cases}
    inputs = {}
    covers = {}

    def cover_of(name):
        if name not in covers:
            source = by_name.get(name)
            if source is None or source.direction != "encode":
                raise case_file.CaseError(f"no encode case named {name} to take a cover text from")
            status, messages, text = run_cli.run_case(verbit, source, input_of(source),
                                                      os.path.join(work, "cover.tmp"), root)
            if status != 0 or text is None:
                raise case_file.CaseError(f"the command line could not make the cover text of {name}: "
                                          + messages.decode("utf-8", "replace"))
            covers[name] = text
        return covers[name]

    def input_of(case):
        if case.number not in inputs:
            inputs[case.number] = case_file.make_input(case, root, cover_of)
        return inputs[case.number]

    os.makedirs(os.path.join(work, "inputs"), exist_ok=True)
    for case in cases:
        with open(os.path.join(work, "inputs", case.file_stem + ".in"), "wb") as f:
            f.write(input_of(case))


def check_clock(verbit, work):
    """faketime must set the second verbit reads: with the small list the decoy, the first word,
    is the list's word at that second modulo the list's length, whatever the real time."""
    with open(os.path.join(root, "tests/data/compare/small-list.txt"), encoding="utf-8") as f:
        words = f.read().split()
    probe = case_file.Case(0, "clock probe", "encode", "list:tests/data/compare/small-list.txt", "hex:00", "")
    for second in (0, 1, 7, len(words), len(words) + 7, 1767225600):
        probe.clock = second
        status, messages, text = run_cli.run_case(verbit, probe, b"x", os.path.join(work, "clock.tmp"), root)
        expected = words[second % len(words)]
        first = (text or b"").decode("utf-8", "replace").split(" ")[0]
        if status != 0 or first != expected[0].upper() + expected[1:]:
            sys.exit(f"compare: under faketime at second {second} verbit's text starts {first!r}, not with the "
                     f"word {expected!r}: faketime does not set its clock (is the program linked statically?)\n"
                     f"its exit status {status}, its messages:\n" + messages.decode("utf-8", "replace"))


def runner_commands(args, cases_path, work):
    here_file = lambda name: os.path.join(here, name)  # noqa: E731
    commands = {}
    missing = {}
    commands["cli"] = [sys.executable, here_file("run_cli.py"), args.verbit, cases_path, work]
    if not (args.verbit and os.access(args.verbit, os.X_OK)):
        missing["cli"] = f"no verbit program at {args.verbit} (build it first)"
    if shutil.which("faketime") is None:
        missing["cli"] = "faketime is not installed (Debian package faketime): the command line's clock cannot be set"
    for runner, mode in (("c-stream", "--stream"), ("c-call", "--one-call")):
        commands[runner] = [args.c_runner, mode, cases_path, work]
        if not (args.c_runner and os.access(args.c_runner, os.X_OK)):
            missing[runner] = f"no C API runner at {args.c_runner} (build the target verbit_compare_runner)"
    python_missing = None
    if not args.python:
        python_missing = "no --python given: the Python package is not built (see scripts/check-compare)"
    else:
        probe = subprocess.run([args.python, "-c", "import verbit"], capture_output=True, text=True)
        if probe.returncode != 0:
            python_missing = f"{args.python} cannot import verbit: the Python package is not installed there\n" + probe.stderr
    js_missing = None
    if not args.js_package or not os.path.isfile(os.path.join(args.js_package, "package.json")):
        js_missing = f"no JavaScript package at {args.js_package or '(none given)'}: the npm package is not built or installed"
    for mode in ("call", "stream"):
        commands[f"py-{mode}"] = [args.python or "python3", here_file("run_python.py"), f"--{mode}", cases_path, work]
        commands[f"js-{mode}"] = [args.node or "node", here_file("run_js.mjs"), f"--{mode}", args.js_package or "",
                                  cases_path, work]
        if python_missing:
            missing[f"py-{mode}"] = python_missing
        if js_missing:
            missing[f"js-{mode}"] = js_missing
    return commands, missing


def versions(args, missing):
    """Each side's version: a package built from another tree than the program would show here."""
    found = {}
    run = subprocess.run([args.verbit, "--version"], capture_output=True, text=True)
    words = (run.stdout + run.stderr).split()  # "verbit 1.1.0 by ..."
    found["CLI"] = words[1] if run.returncode == 0 and len(words) > 1 else "?"
    if "c-call" not in missing:
        found["C"] = subprocess.run([args.c_runner, "--version"], capture_output=True, text=True).stdout.strip()
    if "py-call" not in missing:
        found["Python"] = subprocess.run([args.python, "-c", "import verbit; print(verbit.__version__)"],
                                         capture_output=True, text=True).stdout.strip()
    if "js-call" not in missing:
        found["JavaScript"] = subprocess.run([args.node, os.path.join(here, "run_js.mjs"), "--version", args.js_package],
                                             capture_output=True, text=True).stdout.strip()
    return found


def read_result(work, runner, case):
    out_path, msg_path, result_path = case_file.result_files(work, runner, case)
    if not os.path.exists(result_path):
        return None
    with open(result_path, encoding="utf-8", errors="surrogateescape") as f:
        result = f.read().strip()
    with open(msg_path, "rb") as f:
        messages = f.read()
    out = None
    if os.path.exists(out_path):
        with open(out_path, "rb") as f:
            out = f.read()
    return {"out": out, "msg": messages, "result": result}


def differences(reference, ref_runner, other, runner):
    what = []
    if reference["out"] != other["out"]:
        what.append("output")
    if reference["msg"] != other["msg"]:
        what.append("messages")
    # The command line's exit status says only ok or error; the library's runners give the code.
    if "cli" in (ref_runner, runner):
        if reference["result"].split()[0] != other["result"].split()[0]:
            what.append("result")
    elif reference["result"] != other["result"]:
        what.append("result")
    return what


def describe(value):
    if value is None:
        return ["(no output)"]
    text = value.decode("utf-8", "backslashreplace")
    lines = text.splitlines(keepends=True)
    return lines if len(lines) < 4000 else lines[:4000] + ["..."]


def detail(case, ref_runner, reference, runner, other, what):
    lines = [f"case {case.number} ({case.name}): {runner} differs from {ref_runner} in {', '.join(what)}"]
    for field in what:
        if field == "result":
            lines.append(f"  {ref_runner}: {reference['result']}\n  {runner}: {other['result']}")
            continue
        a, b = reference["out" if field == "output" else "msg"], other["out" if field == "output" else "msg"]
        if field == "output" and a is not None and b is not None:
            at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
            lines.append(f"  {len(a)} bytes against {len(b)}, first difference at byte {at}")
            if case.direction == "decode":  # data, shown as bytes around the difference
                start = max(0, at - 8)
                lines.append(f"  {ref_runner}: {a[start:at + 8].hex(' ')}\n  {runner}: {b[start:at + 8].hex(' ')}")
                continue
        if a is not None and b is not None and a.rstrip(b"\n") == b.rstrip(b"\n"):
            lines.append(f"  the same but for the line breaks at the end: {a[-2:]!r} against {b[-2:]!r}")
            continue
        diff = difflib.unified_diff(describe(a), describe(b), ref_runner, runner, n=1, lineterm="")
        lines += ["  " + line.rstrip("\n") for line in list(diff)[:24]]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description="the same-bytes table over the command line, C, Python and JavaScript")
    parser.add_argument("--cases", default=os.path.join(here, "cases.tsv"))
    parser.add_argument("--verbit", help="the verbit program")
    parser.add_argument("--c-runner", help="the C API runner (target verbit_compare_runner)")
    parser.add_argument("--python", help="a Python that can import the verbit package")
    parser.add_argument("--node", default="node")
    parser.add_argument("--js-package", help="the installed npm package verbit (its folder)")
    parser.add_argument("--work", help="keep inputs and results in this folder")
    args = parser.parse_args()
    if args.verbit:
        args.verbit = os.path.abspath(args.verbit)
    if args.c_runner:
        args.c_runner = os.path.abspath(args.c_runner)
    if args.js_package:
        args.js_package = os.path.abspath(args.js_package)
    cases_path = os.path.abspath(args.cases)
    cases = case_file.read_cases(cases_path)

    work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="verbit-compare-")
    if args.work and os.path.isdir(work):
        shutil.rmtree(work)
    os.makedirs(work, exist_ok=True)
    failures = []
    commands, missing = runner_commands(args, cases_path, work)
    if "cli" in missing:
        sys.exit(f"compare: {missing['cli']}; the inputs of the decode cases are its cover texts")
    check_clock(args.verbit, work)
    prepare_inputs(cases, args.verbit, work)

    ran = {}
    for runner in case_file.RUNNERS:
        os.makedirs(os.path.join(work, runner), exist_ok=True)
        if runner in missing:
            failures.append(f"{case_file.RUNNER_TITLES[runner]} not run: {missing[runner]}")
            continue
        run = subprocess.run(commands[runner], cwd=root, capture_output=True)
        if run.returncode != 0:
            failures.append(f"{case_file.RUNNER_TITLES[runner]} runner failed (exit status {run.returncode}):\n"
                            + (run.stderr + run.stdout).decode("utf-8", "replace"))
        ran[runner] = run.returncode == 0

    found = versions(args, missing)
    print("versions: " + ", ".join(f"{side} {version or '?'}" for side, version in found.items()))
    if len(set(found.values())) != 1:
        failures.append("the sides are not all of one version: " + ", ".join(f"{s} {v}" for s, v in found.items()))

    width = max(len(case.name) for case in cases) + 2
    cell = 11
    header = "case".ljust(width) + "".join(case_file.RUNNER_TITLES[r].ljust(cell) for r in case_file.RUNNERS)
    print(header)
    print("-" * len(header))
    details = []
    for case in cases:
        results = {}
        cells = {}
        for runner in case_file.RUNNERS:
            if runner not in case.runners:
                cells[runner] = "n/a"
            elif not ran.get(runner):
                cells[runner] = "not run"
            else:
                results[runner] = read_result(work, runner, case)
                if results[runner] is None:
                    cells[runner] = "NO RESULT"
                    failures.append(f"case {case.number} ({case.name}): {runner} left no result")
        present = [r for r in case.runners if results.get(r) is not None]
        if present:
            ref_runner = present[0]
            for runner in present:
                what = differences(results[ref_runner], ref_runner, results[runner], runner)
                cells[runner] = "same" if not what else "DIFFERENT"
                if what:
                    details.append(detail(case, ref_runner, results[ref_runner], runner, results[runner], what))
        print(case.name.ljust(width) + "".join(cells[r].ljust(cell) for r in case_file.RUNNERS))
    print()
    for text in details:
        print(text)
        print()
    if details:
        failures.append(f"{len(details)} results differ from the first runner's")
    if failures:
        for failure in failures:
            print("compare: " + failure, file=sys.stderr)
        print(f"compare: FAILED (inputs and results in {work})", file=sys.stderr)
        sys.exit(1)
    print(f"compare: all {len(cases)} cases the same on every runner that takes them")
    if not args.work:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
