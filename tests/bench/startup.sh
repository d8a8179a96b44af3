#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The headless driver's start: exec to exit on an empty script, against a C++
# hello (tests/bench/hello.cpp), in wall time (median of runs, in turns) and
# in instructions (callgrind, stable on a shared machine), then where the
# driver's instructions go: by library (self cost), and the heaviest of its
# own functions (inclusive).
#
#   tests/bench/startup.sh [BUILD_DIR]    (default: build; Release with the tests if new)
#   RUNS=31 tests/bench/startup.sh        timed runs of each (default 31)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../lib/bench.sh
. "$root/tests/lib/bench.sh"
build=${1:-$root/build}
runs=${RUNS:-31}

need valgrind callgrind_annotate python3
bench_build "$build" tolvenar-headless bench_hello
driver=$build/platform/headless/tolvenar-headless
hello=$build/tests/bench_hello

bench_work startup
: >"$work/empty.txt"

load_before=$(load_average)
# Five rounds in turns, so that a busy moment falls on both alike.
for _ in 1 2 3 4 5; do
  "$root/tests/bench/run_times.py" $(((runs + 4) / 5)) "$driver" "$work/empty.txt" >>"$work/driver.times"
  "$root/tests/bench/run_times.py" $(((runs + 4) / 5)) "$hello" >>"$work/hello.times"
done
load_after=$(load_average)
for p in driver hello; do
  cut -d' ' -f1 "$work/$p.times" >"$work/$p.wall"
  cut -d' ' -f3 "$work/$p.times" >"$work/$p.cpu"
done

driver_ir=$(callgrind_total "$work/driver.cg" "$driver" "$work/empty.txt")
hello_ir=$(callgrind_total "$work/hello.cg" "$hello")

echo "The headless driver's start, exec to exit on an empty script, against a C++ hello"
echo "(wall and CPU: medians of 5 rounds of $(((runs + 4) / 5)) runs, in turns; load average before $load_before, after $load_after)"
echo
echo "| program | wall ms, median / min | × hello | CPU ms | instructions | × hello |"
echo "|---|---|---|---|---|---|"
read -r hello_wall _ _ < <(stats "$work/hello.wall")
for p in driver hello; do
  read -r wall _ _ < <(stats "$work/$p.wall")
  read -r _ lo _ < <(stats "$work/$p.wall")
  read -r cpu _ _ < <(stats "$work/$p.cpu")
  ir=$driver_ir name="tolvenar-headless, empty script"
  [ "$p" = hello ] && ir=$hello_ir name="C++ hello"
  printf '| %s | %.1f / %.1f | %s | %.1f | %s | %s |\n' "$name" "$wall" "$lo" "$(ratio "$wall" "$hello_wall")" \
    "$cpu" "$(mi "$ir")" "$(ratio "$ir" "$hello_ir")"
done

# Self cost by library: the object in brackets at the end of each line.
callgrind_annotate --threshold=100 "$work/driver.cg" 2>/dev/null |
  sed -n 's/^ *\([0-9,]*\) ([ 0-9.]*%) .*\[\(.*\)\]$/\1 \2/p' | tr -d , |
  awk -v total="$driver_ir" '
    { n = split($2, p, "/"); lib = p[n]; sub(/\.so.*/, "", lib); self[lib] += $1 }
    END { for (l in self) printf "%.0f %s %.1f\n", self[l], l, 100 * self[l] / total }' |
  sort -rn >"$work/libs"
echo
echo "Where the driver's $(mi "$driver_ir") go, by library (instructions spent in its own code):"
echo
echo "| library | instructions | share |"
echo "|---|---|---|"
# Libraries with at least 0.5 % each, then the rest together.
awk '$3 >= 0.5' "$work/libs" | while read -r n lib share; do echo "| $lib | $(mi "$n") | $share % |"; done
awk '$3 < 0.5 { n += $1; s += $3 } END { if (n) printf "| the rest | %.1f M | %.1f %% |\n", n / 1e6, s }' "$work/libs"

# The driver's own functions, inclusive: what each step of the start costs.
echo
echo "The driver's heaviest functions, counting what they call:"
echo
echo "| function | instructions | share |"
echo "|---|---|---|"
callgrind_annotate --inclusive=yes --threshold=100 "$work/driver.cg" 2>/dev/null |
  grep -F "[$driver]" | grep -v -e '(below main)' -e ':main \[' |
  sed -n 's/^ *\([0-9,]*\) (\([ 0-9.]*\)%) *[^:]*:\(.*\) \[.*\]$/\1|\2|\3/p' | head -n 10 |
  while IFS='|' read -r n share fn; do
    fn=${fn//(anonymous namespace)::/}
    fn=${fn%%(*}
    echo "| \`$fn\` | $(mi "${n//,/}") | ${share// /} % |"
  done
