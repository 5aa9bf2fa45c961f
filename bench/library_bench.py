# library_bench.py: the Python package's side of bench/library. Times verbit's own word list
# through the verbit package, in the process, and prints the seconds of each run as a JSON list.
#
#   PYTHON library_bench.py file-encode|file-decode INPUT OUTPUT RUNS    encode_file/decode_file
#   PYTHON library_bench.py whole-encode|whole-decode INPUT OUTPUT RUNS  file read whole, one call
#   PYTHON library_bench.py call-encode|call-decode INPUT CALLS RUNS     encode()/decode() on INPUT,
#                                                                         CALLS calls a run
#
# Texts are str, as a program holds them: a decode call is given the text as str, and a whole
# encode writes its str out as UTF-8.
import json
import sys
import time

import verbit


def file_run(encoding, input_path, output_path):
    with open(input_path, "rb") as src, open(output_path, "wb") as dst:
        (verbit.encode_file if encoding else verbit.decode_file)(src, dst)


def whole_run(encoding, input_path, output_path):
    with open(input_path, "rb") as f:
        data = f.read()
    if encoding:
        result = verbit.encode(data).encode("utf-8", "surrogateescape")
    else:
        result = verbit.decode(data.decode("utf-8", "surrogateescape"))
    with open(output_path, "wb") as f:
        f.write(result)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__ or "usage: library_bench.py MODE INPUT OUTPUT|CALLS RUNS")
    mode, input_path, third, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    encoding = mode.endswith("encode")
    times = []
    if mode.startswith(("file-", "whole-")):
        run = file_run if mode.startswith("file-") else whole_run
        for _ in range(runs):
            start = time.perf_counter()
            run(encoding, input_path, third)
            times.append(time.perf_counter() - start)
    else:
        calls = int(third)
        with open(input_path, "rb") as f:
            data = f.read()
        if not encoding:
            data = data.decode("utf-8", "surrogateescape")
        call = verbit.encode if encoding else verbit.decode
        for _ in range(runs):
            start = time.perf_counter()
            for _ in range(calls):
                call(data)
            times.append((time.perf_counter() - start) / calls)
    print(json.dumps(times))


if __name__ == "__main__":
    main()
