#!/usr/bin/env python3
# peak_memory.py: peak resident memory and time of verbit.encode_file and decode_file against the
# command line on the same files, at two sizes: streaming should keep the peak flat.
"""Usage: VENV/bin/python bindings/python/bench/peak_memory.py [VERBIT [SIZE_MIB ...]]

Runs each case in a child process of its own and reads the child's peak resident set size
(ru_maxrss) and wall time; prints one line per case. Defaults: build/verbit, 1 and 64 MiB.
"""

import os
import sys
import tempfile
import time
from pathlib import Path

SOURCE_TREE = Path(__file__).resolve().parents[3]

PYTHON_ENCODE = "import sys, verbit\nwith open(sys.argv[1], 'rb') as s, open(sys.argv[2], 'wb') as o: verbit.encode_file(s, o)"
PYTHON_DECODE = "import sys, verbit\nwith open(sys.argv[1], 'rb') as s, open(sys.argv[2], 'wb') as o: verbit.decode_file(s, o)"
PYTHON_IDLE = "import sys, verbit"


def run(argv):
    """(peak MiB, seconds) of one child process."""
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        try:
            os.execv(argv[0], argv)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{argv} failed")
    return usage.ru_maxrss / 1024, seconds


def main():
    verbit = sys.argv[1] if len(sys.argv) > 1 else str(SOURCE_TREE / "build" / "verbit")
    sizes = [int(s) for s in sys.argv[2:]] or [1, 64]
    python = sys.executable
    with tempfile.TemporaryDirectory() as scratch:
        scratch = Path(scratch)
        print(f"{'case':<42} {'MiB in':>7} {'peak RSS MiB':>13} {'seconds':>8}")
        peak, seconds = run([python, "-c", PYTHON_IDLE, "-", "-"])
        print(f"{'python -c import verbit':<42} {0:>7} {peak:>13.1f} {seconds:>8.3f}")
        for size in sizes:
            data = scratch / f"data-{size}"
            data.write_bytes(os.urandom(size << 20))
            cover, back = scratch / "cover", scratch / "back"
            cases = [
                ("verbit -E FILE FILE", [verbit, "-E", str(data), str(cover)]),
                ("verbit.encode_file", [python, "-c", PYTHON_ENCODE, str(data), str(cover)]),
                ("verbit -D FILE FILE", [verbit, "-D", str(cover), str(back)]),
                ("verbit.decode_file", [python, "-c", PYTHON_DECODE, str(cover), str(back)]),
            ]
            for label, argv in cases:
                # Each run writes a new file: emptying a large old one would be timed too.
                output = Path(argv[-1])
                if output.exists():
                    output.rename(scratch / "old")
                peak, seconds = run(argv)
                print(f"{label:<42} {size:>7} {peak:>13.1f} {seconds:>8.3f}")
                if "-D" in argv or "decode" in label:
                    assert back.read_bytes() == data.read_bytes(), label
                (scratch / "old").unlink(missing_ok=True)


if __name__ == "__main__":
    main()
