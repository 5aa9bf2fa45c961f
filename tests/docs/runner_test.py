#!/usr/bin/env python3
"""The documentation's example runner on pages made to show each rule: a page whose examples all
hold passes and counts every command; a page with one fault of each kind fails naming each one;
--rewrite puts what was printed into a page, which then passes.

  runner_test.py --verbit BIN --build DIR --source TREE
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")


def run(args, *pages, rewrite=False):
    command = [sys.executable, os.path.join(HERE, "run_examples.py"), "--verbit", args.verbit, "--build", args.build,
               "--source", args.source] + (["--rewrite"] if rewrite else []) + list(pages)
    done = subprocess.run(command, capture_output=True, text=True, check=False)
    return done.returncode, done.stdout


def expect(condition, what, output):
    if not condition:
        print(f"runner test: {what}\n{output}")
        sys.exit(1)


def main():
    parser = argparse.ArgumentParser()
    for name in ("--verbit", "--build", "--source"):
        parser.add_argument(name, required=True)
    args = parser.parse_args()

    status, output = run(args, os.path.join(FIXTURES, "good.md"), os.path.join(FIXTURES, "good.1"))
    if status == 77:
        print(output)
        return 77
    expect(status == 0, "the good pages fail", output)
    expect("docs: 9 documented commands print what their pages show" in output,
           "the good pages' nine commands are not all run (a ```text block's or a C block's ran?)", output)

    status, output = run(args, os.path.join(FIXTURES, "bad.md"))
    expect(status == 1, f"the bad page gives status {status}, not 1", output)
    for fault in ("bad.md:4: $ echo printed", "bad.md:6: $ false\n  ended with status 1",
                  "bad.md:7: $ false\n  ended with status 1", "bad.md:9: $ echo \"no output shown\"",
                  "bad.md:12: a block of commands is fenced ```console", "bad.md:17: a shell block must begin"):
        expect(fault in output, f"the bad page's fault '{fault}' is not reported", output)
    expect("docs: 6 of the documented examples" in output, "the bad page has six faults, and no more", output)

    with tempfile.TemporaryDirectory() as scratch:
        page = os.path.join(scratch, "stale.md")
        shutil.copy(os.path.join(FIXTURES, "good.md"), page)
        with open(page, encoding="utf-8") as file:
            text = file.read()
        with open(page, "w", encoding="utf-8") as file:
            file.write(text.replace("one\ntwo\n", "three\n").replace("hello from sub\n", "hello from elsewhere\n"))
        status, output = run(args, page, rewrite=True)
        expect(status == 1 and "rewrote 2 outputs" in output, "--rewrite does not rewrite the two stale outputs", output)
        with open(page, encoding="utf-8") as file:
            expect(file.read() == text, "--rewrite does not give back the page as it was", "")
        status, output = run(args, page)
        expect(status == 0, "the rewritten page fails", output)
    print("runner test: good pages pass, each fault is named, --rewrite mends stale outputs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
