# test_threads.py: threads= encodes and decodes on several threads with the bytes of one, in every
# call that takes it, and python -m verbit takes -J and --threads as the program does.
from __future__ import annotations

import io
import subprocess
import sys

import pytest
import verbit

from conftest import SOURCE_TREE, run_cli, sample_data

# Past the first MiB, which one thread encodes; some 7 MB of text: every thread has pieces.
DATA = sample_data(1500 * 1000, seed=28)
ONE = verbit.encode_bytes(DATA, clock=5)


@pytest.mark.parametrize("threads", [2, 3, 8, 0])
def test_every_call_gives_the_bytes_of_one_thread(tmp_path, threads):
    assert verbit.encode_bytes(DATA, clock=5, threads=threads) == ONE
    assert verbit.encode(DATA, clock=5, threads=threads).encode("utf-8") == ONE
    assert verbit.decode(ONE, threads=threads) == DATA
    streamed = io.BytesIO()
    with verbit.Encoder(streamed, clock=5, threads=threads) as encoder:
        for at in range(0, len(DATA), 300 * 1000):
            encoder.write(DATA[at:at + 300 * 1000])
    assert streamed.getvalue() == ONE
    decoded = io.BytesIO()
    with verbit.Decoder(decoded, threads=threads) as decoder:
        decoder.write(ONE)
    assert decoded.getvalue() == DATA
    cover = io.BytesIO()
    verbit.encode_file(io.BytesIO(DATA), cover, clock=5, threads=threads)
    assert cover.getvalue() == ONE
    back = io.BytesIO()
    verbit.decode_file(io.BytesIO(ONE), back, threads=threads)
    assert back.getvalue() == DATA
    with verbit.open(tmp_path / "cover.txt", "wb", clock=5, threads=threads) as written:
        written.write(DATA)
    assert (tmp_path / "cover.txt").read_bytes() == ONE
    with verbit.open(tmp_path / "cover.txt", "rb", threads=threads) as read:
        assert read.read() == DATA


def test_a_damaged_text_fails_as_with_one_thread():
    damaged = ONE[: len(ONE) // 2] + b" zzqqzz " + ONE[len(ONE) // 2:]
    failures = []
    for threads in (1, 8):
        with pytest.raises(verbit.WordNotFound) as raised:
            verbit.decode(damaged, keep_partial=True, threads=threads)
        failures.append((raised.value.message, raised.value.line, raised.value.partial))
    assert failures[0] == failures[1]


@pytest.mark.parametrize("threads", [-1, 257, 2**40])
def test_a_count_out_of_range_is_refused(threads):
    for call in (lambda: verbit.encode(b"x", threads=threads), lambda: verbit.decode("x", threads=threads),
                 lambda: verbit.Encoder(io.BytesIO(), threads=threads)):
        with pytest.raises(verbit.UsageError) as raised:
            call()
        assert raised.value.message == f'The number of threads needs a number from 0 to 256, not "{threads}".'
    with pytest.raises(TypeError):
        verbit.encode(b"x", threads="2")


def module_run(arguments, data):
    return subprocess.run([sys.executable, "-m", "verbit", *arguments], input=data, capture_output=True,
                          check=False, cwd=SOURCE_TREE.parent)


def test_the_module_takes_the_programs_option(cli):
    for option in (["-J", "3"], ["--threads=8"], ["-J2"]):
        # The decoy depends on the clock second, and its length on where the lines break: the
        # module's text is compared with the program's made in the same second (the same decoy).
        for _ in range(5):
            module = module_run(["-E", *option], DATA[:1300 * 1000])
            native = run_cli(cli, ["-E", "-J1"], DATA[:1300 * 1000]).stdout
            if module.stdout.split(b" ", 1)[0] == native.split(b" ", 1)[0]:
                break
        assert module.returncode == 0 and module.stderr == b"", module.stderr
        assert module.stdout == native
        decoded = module_run(["-D", *option], module.stdout)
        assert decoded.returncode == 0 and decoded.stdout == DATA[:1300 * 1000]
    for option, spelled in ((["-J", "0"], "-J"), (["--threads=x"], "--threads"), (["-J", "257"], "-J")):
        module = module_run(["-E", *option], b"x")
        program = run_cli(cli, ["-E", *option], b"x")
        assert module.returncode == program.returncode == 2
        assert module.stderr == program.stderr, (module.stderr, program.stderr)
        assert module.stderr.startswith(spelled.encode())
