# test_gil.py: the library works with the GIL released: another Python thread runs while a long
# encode or decode runs, in the one-call functions and in the streams.
from __future__ import annotations

import _thread
import io
import threading
import time

import pytest
import verbit

from conftest import sample_data

DATA = sample_data(16 * 1024 * 1024, seed=21)


@pytest.fixture(scope="module")
def text():
    return verbit.encode(DATA, clock=0)


def ticks_during(work):
    """Runs work() while another thread notes the time every millisecond; returns the ticks that
    fell in the middle half of work's run. A thread that cannot get the GIL notes nothing."""
    ticks = []
    stop = threading.Event()

    def tick():
        while not stop.is_set():
            ticks.append(time.perf_counter())
            time.sleep(0.001)

    ticker = threading.Thread(target=tick)
    ticker.start()
    while not ticks:
        time.sleep(0.001)
    start = time.perf_counter()
    work()
    end = time.perf_counter()
    stop.set()
    ticker.join()
    quarter = (end - start) / 4
    return [t for t in ticks if start + quarter < t < end - quarter]


def test_encode_lets_other_threads_run():
    assert ticks_during(lambda: verbit.encode(DATA, clock=0))


def test_decode_lets_other_threads_run(text):
    assert ticks_during(lambda: verbit.decode(text))


def test_streams_let_other_threads_run(text):
    def encode_in_one_write():
        with verbit.Encoder(io.BytesIO(), clock=0) as encoder:
            encoder.write(DATA)

    def decode_in_one_write():
        with verbit.Decoder(io.BytesIO()) as decoder:
            decoder.write(text)

    assert ticks_during(encode_in_one_write)
    assert ticks_during(decode_in_one_write)


def test_threads_share_one_dictionary():
    dictionary = verbit.Dictionary.builtin()
    results = {}

    def run(n):
        data = sample_data(200_000, seed=n)
        results[n] = verbit.decode(verbit.encode(data, dictionary=dictionary, clock=n), dictionary=dictionary) == data

    threads = [threading.Thread(target=run, args=(n,)) for n in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == {n: True for n in range(8)}


def test_one_stream_refuses_a_second_thread():
    class Slow(io.RawIOBase):
        def __init__(self):
            self.entered = threading.Event()
            self.release = threading.Event()

        def writable(self):
            return True

        def write(self, data):
            self.entered.set()
            self.release.wait(10)
            return len(data)

    output = Slow()
    encoder = verbit.Encoder(output, clock=0)
    writer = threading.Thread(target=encoder.write, args=(DATA[: 2 * verbit.FEED_PIECE],))
    writer.start()
    assert output.entered.wait(10)
    with pytest.raises(ValueError, match="in use"):
        encoder.write(b"x")
    output.release.set()
    writer.join()
    encoder.finish()


def test_a_long_stream_write_can_be_interrupted():
    encoder = verbit.Encoder(io.BytesIO(), clock=0)
    timer = threading.Timer(0.02, _thread.interrupt_main)
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        encoder.write(DATA * 4)
        time.sleep(10)  # an interrupt that came too late lands here, and the check below fails
    timer.join()
    with pytest.raises(verbit.UsageError, match="failed"):
        encoder.write(b"x")
