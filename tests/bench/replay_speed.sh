#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How fast the headless driver checks a recording: tolvenar-headless --replay
# of the six-minute golden game (tests/replays/long.replay, or FILE), as times
# real time, from wall time (median of runs) and with the driver's start (an
# empty script) taken off; its instructions from callgrind, in all and per
# second of play; its peak resident memory (GNU time, when installed).
#
#   tests/bench/replay_speed.sh [BUILD_DIR [FILE]]   (default: build, Release with the tests if new)
#   RUNS=11 tests/bench/replay_speed.sh              timed runs (default 11)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../lib/bench.sh
. "$root/tests/lib/bench.sh"
build=${1:-$root/build}
replay=${2:-$root/tests/replays/long.replay}
runs=${RUNS:-11}

need valgrind python3
bench_build "$build" tolvenar-headless
driver=$build/platform/headless/tolvenar-headless
"$driver" --replay "$replay" >/dev/null 2>&1 || { echo "replay_speed.sh: $replay does not replay as recorded" >&2; exit 1; }
# The last period of the recording, 64 to a second of play.
periods=$(awk '$1 ~ /^[0-9]+$/ { p = $1 } END { print p }' "$replay")
played=$(awk -v p="$periods" 'BEGIN { printf "%.1f", p / 64 }')

bench_work replay
: >"$work/empty.txt"

load_before=$(load_average)
for _ in 1 2 3; do
  "$root/tests/bench/run_times.py" $(((runs + 2) / 3)) "$driver" --replay "$replay" >>"$work/replay.times"
  "$root/tests/bench/run_times.py" $(((runs + 2) / 3)) "$driver" "$work/empty.txt" >>"$work/start.times"
done
load_after=$(load_average)
cut -d' ' -f1 "$work/replay.times" >"$work/replay.wall"
cut -d' ' -f1 "$work/start.times" >"$work/start.wall"
read -r wall _ _ < <(stats "$work/replay.wall")
read -r start _ _ < <(stats "$work/start.wall")

ir=$(callgrind_total "$work/cg" "$driver" --replay "$replay")
ir0=$(callgrind_total "$work/cg0" "$driver" "$work/empty.txt")
peak="–"
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f %M -o "$work/peak" "$driver" --replay "$replay" >/dev/null 2>&1
  peak=$(awk '{ printf "%.1f MB", $1 / 1024 }' "$work/peak")
fi

echo "Checking $(basename "$replay") ($played s of play, $periods periods) with tolvenar-headless --replay"
echo "(wall: median of $runs runs, in turns with the start alone; load average before $load_before, after $load_after)"
echo
echo "| measure | value |"
echo "|---|---|"
awk -v w="$wall" -v s="$start" -v p="$played" 'BEGIN {
  printf "| wall time, exec to exit | %.1f ms (start alone %.1f ms) |\n", w, s
  printf "| times real time | %.0f× (%.0f× without the start) |\n", p * 1000 / w, (w > s ? p * 1000 / (w - s) : 0) }'
awk -v i="$ir" -v i0="$ir0" -v p="$played" 'BEGIN {
  printf "| instructions | %.1f M (start %.1f M) |\n", i / 1e6, i0 / 1e6
  printf "| instructions per second of play | %.2f M |\n", (i - i0) / p / 1e6 }'
echo "| peak resident memory | $peak |"
