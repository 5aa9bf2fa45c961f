#!/usr/bin/env python3
# run_cli.py: the command-line column of the same-bytes table. Runs verbit on every case of the
# case file as a user would, with the case's clock second given to it through faketime.
#
#   run_cli.py VERBIT CASES WORK      (inputs in WORK/inputs, results in WORK/cli)
#
# verbit reads the clock itself; faketime (Debian package faketime) makes the C library's clock
# calls in the program return the case's second, frozen, so a run is reproducible. The program
# reads standard input (so messages name "standard input", as the library's do by default) and
# writes a named output file, which a failed run removes: no output then, as from the library.
# A case with the partial option writes standard output, which keeps what a failed run wrote.
import datetime
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import case_file  # noqa: E402


def faketime_prefix(second):
    """faketime freezing the clock at second (UTC): the absolute form "YYYY-MM-DD hh:mm:ss"."""
    moment = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=second)
    return ["faketime", "-f", moment.strftime("%Y-%m-%d %H:%M:%S")]


def command_for(verbit, case, output):
    args = []
    if case.direction == "encode":
        args.append("-E")
    elif case.direction == "decode":
        args.append("-D")
    if case.dictionary_kind == "list":
        args += ["-F", case.dictionary_path]
    elif case.dictionary_kind == "prose":
        args += ["-T", case.dictionary_path]
    if case.line_length is not None:
        args += ["-L", str(case.line_length)]
    if case.verbose:
        args.append("-V")
    if case.checked:
        args.append("--checks=" + case.checked)
    if not case.repairs:
        raise case_file.CaseError(f"case {case.number} ({case.name}): the command line has no option "
                                  "to turn the repairs off; leave cli out of its runners")
    if case.direction == "list":
        args += ["-W", output]
    elif case.partial:
        args += ["-"]  # standard output keeps what a failed run wrote
    else:
        args += ["-", output]
    prefix = faketime_prefix(case.clock) if case.direction == "encode" else []
    return prefix + [verbit] + args


def run_case(verbit, case, input_bytes, output, root):
    """Runs one case; returns (exit status, standard error, output bytes or None)."""
    if os.path.exists(output):
        os.remove(output)
    env = dict(os.environ, TZ="UTC")
    run = subprocess.run(command_for(verbit, case, output), input=input_bytes, cwd=root, env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if case.partial:
        return run.returncode, run.stderr, run.stdout
    data = None
    if os.path.exists(output):
        with open(output, "rb") as f:
            data = f.read()
    return run.returncode, run.stderr + run.stdout, data


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: run_cli.py VERBIT CASES WORK")
    verbit, cases_path, work = sys.argv[1:]
    verbit = os.path.abspath(verbit)
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    os.makedirs(os.path.join(work, "cli"), exist_ok=True)
    for case in case_file.read_cases(cases_path):
        if "cli" not in case.runners:
            continue
        with open(os.path.join(work, "inputs", case.file_stem + ".in"), "rb") as f:
            input_bytes = f.read()
        out_path, msg_path, result_path = case_file.result_files(work, "cli", case)
        scratch = os.path.abspath(out_path) + ".tmp"
        status, messages, data = run_case(verbit, case, input_bytes, scratch, root)
        for path in (scratch, out_path):
            if os.path.exists(path):
                os.remove(path)
        if data is not None:
            with open(out_path, "wb") as f:
                f.write(data)
        with open(msg_path, "wb") as f:
            f.write(messages)
        with open(result_path, "w") as f:
            # Its exit status tells only success or failure; the library's codes are compared
            # between the library's runners.
            f.write("ok\n" if status == 0 else "error\n")


if __name__ == "__main__":
    main()
