#!/usr/bin/env python3
"""Runs every shell example of the documentation as printed and compares what it prints.

The pages: README.md, every docs/*.md and every manual page man/*.[1-8]; a page added later is
picked up as it is. How a page writes its examples:

- Markdown: a fenced ```sh block is run. Each command is a line that begins with "$ "; a command
  whose line ends with "\\", "|", "&&" or "||" goes on over the next line. The lines after a
  command, up to the next one, are exactly what it prints (standard output and standard error as
  a terminal shows them). A ```text block is shown and never run: use it for what needs root, the
  network or minutes (apt-get, scripts/check). A ```bash, ```shell or ```console block, or a
  fence with no language, that holds "$ " lines is an error: say ```sh or ```text.
- A manual page: a ".Bd -literal" block whose first line begins with "$ " is run the same way;
  roff's escapes (\\e, \\&, \\-, ...) are read as the page shows them.
- Output that is not fixed: a line "..." stands for any lines, none included, so "..." alone
  means "whatever it prints". A command with no lines after it must print nothing.
- A command that ends with a status other than 0 fails the example, unless the page shows what
  it prints (the failure is then the point of the example: `cmp a b`, `verbit -D bad`).
- A file the commands need: the line <!-- file: NAME --> right before a fenced block (of any
  language) writes the block's text to NAME before the commands that follow it run.

Each page runs in a scratch folder of its own, in one bash shell, so that files, `cd`, `export`
and `set -o pipefail` carry from one block to the next; HOME is that folder, the locale C.UTF-8,
standard input empty. `verbit` is the program built here, and `build/` is the build folder with
`build/verbit` the same program. verbit's clock is frozen at 1970-01-01 00:00:00 UTC (second 0,
as `clock=0` in the libraries' examples), so every cover text begins with the same decoy word
and is the same bytes on every run; no other program's clock is touched.

  run_examples.py --verbit BIN --build DIR --source TREE [--rewrite] [PAGE...]
With --rewrite, what each command printed is written into its Markdown page where it differs, for
the writer to read over (a page written from runs at another clock second gets this run's decoy).
Exit status 0 when every example gives what its page shows, 1 otherwise, 77 (skipped) when
faketime, which freezes verbit's clock, is not installed (Debian package faketime).
"""
import argparse
import glob
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

CONTINUED = ("\\", "|", "&&", "||")
UNRUN_SHELLS = {"bash", "shell", "console", "zsh", ""}
END_MARK = "@@example-end"


class Example:
    def __init__(self, page, line, command):
        self.page, self.line, self.command, self.expected = page, line, command, []
        self.output_line, self.indent = 0, ""  # where the lines it prints stand in the page


def commands_of(lines, page, first_line, problems):
    """The commands of one block with the lines each prints."""
    examples = []
    at = 0
    while at < len(lines):
        text = lines[at]
        if not text.startswith("$ "):
            if not examples:
                problems.append(f"{page}:{first_line + at}: a shell block must begin with a command ('$ ')")
                return []
            examples[-1].expected.append(text)
            at += 1
            continue
        example = Example(page, first_line + at, text[2:])
        while example.command.rstrip().endswith(CONTINUED) and at + 1 < len(lines):
            at += 1
            example.command += "\n" + lines[at]
        example.output_line = first_line + at + 1
        examples.append(example)
        at += 1
    for example in examples:
        while example.expected and example.expected[-1] == "":
            example.expected.pop()
    return examples


FENCE = re.compile(r"^(\s*)```\s*([\w+-]*)[^`]*$")
FILE_MARK = re.compile(r"^\s*<!--\s*file:\s*(\S+)\s*-->\s*$")


def markdown_steps(path, text, problems):
    """("file", name, content) and ("run", Example) steps, in the page's order."""
    steps = []
    lines = text.split("\n")
    at = 0
    while at < len(lines):
        fence = FENCE.match(lines[at])
        if not fence:
            at += 1
            continue
        indent, language = fence.group(1), fence.group(2).lower()
        start = at + 1
        end = start
        while end < len(lines) and lines[end].strip() != "```":
            end += 1
        body = [line[len(indent):] if line.startswith(indent) else line.lstrip() for line in lines[start:end]]
        marked = FILE_MARK.match(lines[at - 1]) if at > 0 else None
        if marked:
            steps.append(("file", marked.group(1), "\n".join(body) + "\n"))
        elif language == "sh":
            for example in commands_of(body, path, start + 1, problems):
                example.indent = indent
                steps.append(("run", example))
        elif language in UNRUN_SHELLS and any(line.startswith("$ ") for line in body):
            problems.append(f"{path}:{at + 1}: a block of commands is fenced ```{language}: "
                            "fence it ```sh to have it run, or ```text to show it only")
        at = end + 1
    return steps


ROFF_ESCAPES = [("\\e", "\\"), ("\\&", ""), ("\\-", "-"), ("\\(aq", "'"), ("\\(dq", '"'), ("\\(ti", "~"),
                ("\\(ha", "^"), ("\\(ga", "`"), ("\\|", ""), ("\\ ", " ")]


def unescaped(line):
    out, at = "", 0
    while at < len(line):
        for escape, meaning in ROFF_ESCAPES:
            if line.startswith(escape, at):
                out += meaning
                at += len(escape)
                break
        else:
            out += line[at]
            at += 1
    return out


def manual_steps(path, text, problems):
    steps = []
    lines = text.split("\n")
    at = 0
    while at < len(lines):
        if not lines[at].startswith(".Bd -literal"):
            at += 1
            continue
        start = at + 1
        end = start
        while end < len(lines) and not lines[end].startswith(".Ed"):
            end += 1
        body = [unescaped(line) for line in lines[start:end] if not line.startswith(".\\\"")]
        if body and body[0].startswith("$ "):
            steps.extend(("run", example) for example in commands_of(body, path, start + 1, problems))
        at = end + 1
    return steps


def matches(expected, actual):
    """Whether the printed lines are the page's, a line "..." standing for any lines."""
    if not expected:
        return not actual
    if expected[0] == "...":
        return any(matches(expected[1:], actual[skip:]) for skip in range(len(actual) + 1))
    return bool(actual) and actual[0] == expected[0] and matches(expected[1:], actual[1:])


def wrapper(real, invoked_as, faketime_library):
    return ("#!/bin/bash\n"
            "# verbit with its clock frozen, started under the name the page uses.\n"
            f"export TZ=UTC FAKETIME='1970-01-01 00:00:00' LD_PRELOAD={shlex.quote(faketime_library)}\n"
            f"exec -a {shlex.quote(invoked_as)} {shlex.quote(real)} \"$@\"\n")


def lay_out_scratch(scratch, verbit, build, faketime_library):
    os.makedirs(os.path.join(scratch, "bin"))
    os.makedirs(os.path.join(scratch, "build"))
    for name, invoked_as in (("bin/verbit", "verbit"), ("build/verbit", "build/verbit")):
        path = os.path.join(scratch, name)
        with open(path, "w", encoding="utf-8") as file:
            file.write(wrapper(verbit, invoked_as, faketime_library))
        os.chmod(path, 0o755)
    if shutil.which("gpg"):
        # gpg tells of the files it makes on first use; made now, the examples show only their own.
        subprocess.run(["gpg", "--batch", "--list-keys"], env=dict(os.environ, HOME=scratch), check=False,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for entry in os.listdir(build):
        if entry != "verbit":
            os.symlink(os.path.join(build, entry), os.path.join(scratch, "build", entry))


def script_for(steps):
    parts = ["cd \"$HOME\"", "exec 2>&1"]
    for index, step in enumerate(steps):
        if step[0] == "file":
            parts.append(f"printf '%s' {shlex.quote(step[2])} > {shlex.quote(step[1])}")
            parts.append(f"printf '\\n{END_MARK} {index} 0\\n'")
        else:
            parts.append(f"eval {shlex.quote(step[1].command)} < /dev/null")
            parts.append(f"printf '\\n{END_MARK} {index} %d\\n' $?")
    return "\n".join(parts) + "\n"


def run_page(page, steps, args, faketime_library, rewrites):
    failures = []
    with tempfile.TemporaryDirectory(prefix="verbit-docs-") as scratch:
        lay_out_scratch(scratch, args.verbit, args.build, faketime_library)
        env = dict(os.environ, HOME=scratch, LC_ALL="C.UTF-8", LANG="C.UTF-8",
                   PATH=os.path.join(scratch, "bin") + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"))
        env.pop("LANGUAGE", None)
        try:
            done = subprocess.run(["bash", "-c", script_for(steps)], env=env, cwd=scratch, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, timeout=args.timeout, check=False)
            printed = done.stdout.decode("utf-8", "replace")
        except subprocess.TimeoutExpired as expired:
            printed = (expired.stdout or b"").decode("utf-8", "replace")
            failures.append(f"{page}: the examples did not end within {args.timeout} s")
    pieces = re.split(r"\n" + END_MARK + r" (\d+) (\d+)\n", printed)
    results = {}
    for at in range(1, len(pieces) - 1, 3):
        results[int(pieces[at])] = (pieces[at - 1], int(pieces[at + 1]))
    for index, step in enumerate(steps):
        if step[0] != "run":
            continue
        example = step[1]
        where = f"{example.page}:{example.line}: $ {example.command}"
        if index not in results:
            failures.append(f"{where}\n  did not run to its end (a command ended the shell?)")
            break
        output, status = results[index]
        actual = output.split("\n") if output else []
        while actual and actual[-1] == "":
            actual.pop()
        if not matches(example.expected, actual):
            rewrites.append((example, actual))
            failures.append(f"{where}\n  the page shows:\n" + "".join(f"    {line}\n" for line in example.expected) +
                            "  it prints:\n" + "".join(f"    {line}\n" for line in actual))
        elif status != 0 and all(line == "..." for line in example.expected):
            failures.append(f"{where}\n  ended with status {status}, and the page shows no failure")
    return failures


def rewrite(page, rewrites):
    """The page with each mismatched command's lines replaced by what it printed."""
    with open(page, encoding="utf-8") as file:
        lines = file.read().split("\n")
    for example, actual in sorted(rewrites, key=lambda pair: -pair[0].output_line):
        at = example.output_line - 1
        lines[at:at + len(example.expected)] = [example.indent + line if line else line for line in actual]
    with open(page, "w", encoding="utf-8") as file:
        file.write("\n".join(lines))
    print(f"docs: rewrote {len(rewrites)} outputs in {page}; read the change before keeping it")


def pages_of(source):
    found = [os.path.join(source, "README.md")]
    found += sorted(glob.glob(os.path.join(source, "docs", "*.md")))
    found += sorted(glob.glob(os.path.join(source, "man", "*.[1-8]")))
    return [page for page in found if os.path.isfile(page)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--verbit", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--timeout", type=int, default=300)
    parser.add_argument("--rewrite", action="store_true",
                        help="for a writer: put what each command printed into its Markdown page")
    parser.add_argument("pages", nargs="*")
    args = parser.parse_args()
    args.verbit, args.build = os.path.abspath(args.verbit), os.path.abspath(args.build)
    libraries = sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1") + glob.glob("/usr/lib/faketime/libfaketime.so.1"))
    if not libraries:
        print("docs: faketime is not installed (Debian package faketime): verbit's clock cannot be frozen")
        return 77
    problems, ran, failures = [], 0, []
    for page in args.pages or pages_of(args.source):
        with open(page, encoding="utf-8") as file:
            text = file.read()
        shown = os.path.relpath(page, args.source)
        steps = (markdown_steps if page.endswith(".md") else manual_steps)(shown, text, problems)
        if not any(step[0] == "run" for step in steps):
            # The README always shows commands: none found means they are no longer read.
            if not args.pages and shown == "README.md":
                problems.append("README.md: no shell example found (are its commands fenced ```sh?)")
            continue
        ran += sum(1 for step in steps if step[0] == "run")
        rewrites = []
        failures += run_page(shown, steps, args, libraries[0], rewrites)
        if args.rewrite and page.endswith(".md") and rewrites:
            rewrite(page, rewrites)
    for line in problems + failures:
        print(line)
    if problems or failures:
        print(f"docs: {len(problems) + len(failures)} of the documented examples do not give what their page shows")
        return 1
    print(f"docs: {ran} documented commands print what their pages show")
    return 0


if __name__ == "__main__":
    sys.exit(main())
