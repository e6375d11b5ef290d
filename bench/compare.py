#!/usr/bin/env python3
"""Side by side on one tree: fd's walk, plocate's updatedb and queries, and
the engine (bench/engine_bench). Usage: compare.py BUILD_DIR TREE QUERY..."""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def timed(cmd, runs):
    """Median wall time in ms over runs, and the output's line count."""
    times, lines = [], 0
    for _ in range(runs):
        start = time.perf_counter()
        out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False).stdout
        times.append((time.perf_counter() - start) * 1000)
        lines = out.count(b"\n")
    return statistics.median(times), lines


def main():
    build, tree, queries = sys.argv[1], sys.argv[2], sys.argv[3:]
    print(f"## {tree}\n")
    ms, n = timed(["fdfind", "-HI", ".", tree], 3)
    print(f"fd -HI walk: {n} entries, median {ms:.0f} ms of 3")
    with tempfile.TemporaryDirectory() as tmp:
        db = os.path.join(tmp, "plocate.db")
        ms, _ = timed(["updatedb", "-l", "0", "-U", tree, "-o", db], 3)
        print(f"plocate updatedb: median {ms:.0f} ms of 3")
        print(f"\n{'query':<12} {'plocate -i':>22} {'plocate -i -b':>22}")
        for q in queries:
            a_ms, a_n = timed(["plocate", "-i", "-d", db] + q.split(), 10)
            b_ms, b_n = timed(["plocate", "-i", "-b", "-d", db] + q.split(), 10)
            print(f"{q:<12} {a_n:>10} {a_ms:>8.1f} ms {b_n:>10} {b_ms:>8.1f} ms")
    print()
    sys.stdout.flush()
    subprocess.run([os.path.join(build, "bench", "engine_bench"), tree] + queries, check=True)
    print()


if __name__ == "__main__":
    main()
