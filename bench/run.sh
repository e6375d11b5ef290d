#!/usr/bin/env bash
# Benchmarks the engine against fd and plocate on a generated tree of
# 1 million files in 100 000 folders and on /usr. Not part of the tests.
# Usage: bench/run.sh [build dir]   (tree: $BENCH_TREE, default /tmp/bench-tree)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
tree=${BENCH_TREE:-/tmp/bench-tree}
[ -d "$tree" ] || "$build/bench/bench_make_tree" "$tree" 1000000 100000
uptime
python3 "$top/bench/compare.py" "$build" "$tree" 0123457 "budget 00123" png PLA e
python3 "$top/bench/compare.py" "$build" /usr libgtest python3 lib x
