#!/usr/bin/env bash
# Benchmarks the engine against fd and plocate on two generated trees (the
# usual shape: 1 million files in 100 000 folders; the deep shape: 800 000
# files in 200 000 folders eleven levels deep, long names, one in twenty not
# UTF-8) and on /usr, then its live updates on both trees (with fanotify when
# run as root, and with inotify). Not part of the tests.
# Usage: bench/run.sh [build dir]   (trees: $BENCH_TREE, $BENCH_DEEP_TREE)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
tree=${BENCH_TREE:-/tmp/bench-tree}
deep=${BENCH_DEEP_TREE:-/tmp/bench-deep-tree}
[ -d "$tree" ] || "$build/bench/bench_make_tree" "$tree" 1000000 100000
[ -d "$deep" ] || "$build/bench/bench_make_tree" "$deep" 800000 200000 deep
uptime
python3 "$top/bench/compare.py" "$build" "$tree" 0123457 "budget 00123" png PLA e
python3 "$top/bench/compare.py" "$build" "$deep" 0123457 "budget 00123" png caf PLA e
python3 "$top/bench/compare.py" "$build" /usr libgtest python3 lib x
uptime
"$build/bench/live_bench" "$tree" 0123457
"$build/bench/live_bench" "$tree" 0123457 inotify
"$build/bench/live_bench" "$deep" 0123457
uptime
