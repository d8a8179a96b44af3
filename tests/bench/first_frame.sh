#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up of the desktop program: time from exec to the first picture on the
# screen (tests/bench/first_frame.cpp watches the window's pixels), against a
# bare SDL window that shows a frame as soon as it can (bare_window.cpp), all
# on one Xvfb with a black root and no window manager, in turns, the order
# turned each run. The game runs with its music (as installed), and with
# --no-sound to show what opening the sound costs; its own TOLVENAR_STATS
# figure, which starts at main, is given beside it.
#
#   tests/bench/first_frame.sh [BUILD_DIR]   (default: build; Release with the tests if new)
#   RUNS=11 tests/bench/first_frame.sh       runs per program (default 11, after one warm-up each)
#   COUNT=1 tests/bench/first_frame.sh      instead, each program once under callgrind: the
#                                            instructions from exec until it exits, told to (SIGTERM)
#                                            as soon as its first picture shows; steady where the
#                                            times are not on a busy machine
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../lib/bench.sh
. "$root/tests/lib/bench.sh"
build=${1:-$root/build}
runs=${RUNS:-11}

need Xvfb
bench_build "$build" tolvenar bench_bare_window bench_first_frame
program=$build/platform/sdl/tolvenar
watch=$build/tests/bench_first_frame

bench_work first

bench_xvfb xvfb 1280x800
export DISPLAY="$xvfb_display" SDL_AUDIODRIVER=dummy TOLVENAR_STATS=1
export XDG_CONFIG_HOME="$work/home" XDG_DATA_HOME="$work/home"
mkdir -p "$work/home" "$work/run"
cd "$work/run"

names=("bare SDL window" "game, its music" "game, --no-sound")
one() {  # one INDEX: one measurement of program INDEX, appended to its file
  local i=$1 ms
  case $i in
    0) ms=$("$watch" "$build/tests/bench_bare_window" 2>"$work/err") ;;
    1) ms=$("$watch" "$program" --scale 1 2>"$work/err") ;;
    2) ms=$("$watch" "$program" --scale 1 --no-sound 2>"$work/err") ;;
  esac || { echo "first_frame.sh: ${names[$i]}:" >&2; cat "$work/err" >&2; exit 1; }
  echo "$ms" >>"$work/first.$i"
  # "first frame after N ms" from the game's own count, which starts at main.
  sed -n 's/.*first frame[^0-9]*\([0-9.]*\) ms.*/\1/p' "$work/err" >>"$work/stats.$i"
}

if [ -n "${COUNT:-}" ]; then
  need valgrind callgrind_annotate
  load_before=$(load_average)
  counts=()
  for i in 0 1 2; do
    case $i in
      0) cmd=("$build/tests/bench_bare_window") ;;
      1) cmd=("$program" --scale 1) ;;
      2) cmd=("$program" --scale 1 --no-sound) ;;
    esac
    "$watch" --timeout 300 valgrind --tool=callgrind --callgrind-out-file="$work/cg.$i" "${cmd[@]}" \
      >/dev/null 2>"$work/err" || { echo "first_frame.sh: ${names[$i]} under callgrind:" >&2; cat "$work/err" >&2; exit 1; }
    counts+=("$(sed -n 's/^summary: *//p' "$work/cg.$i")")
  done
  echo "Instructions from exec to exit, told to exit at the first picture shown (callgrind);"
  echo "load average before $load_before, after $(load_average)"
  echo
  echo "| program | instructions | × bare window |"
  echo "|---|---|---|"
  for i in 0 1 2; do
    echo "| ${names[$i]} | $(awk -v n="${counts[$i]}" 'BEGIN { printf "%.1f M", n / 1e6 }') | $(ratio "${counts[$i]}" "${counts[0]}") |"
  done
  exit 0
fi

load_before=$(load_average)
for i in 0 1 2; do one "$i"; done
rm -f "$work"/first.* "$work"/stats.*
for run in $(seq "$runs"); do
  for k in 0 1 2; do one $(((k + run) % 3)); done
done
load_after=$(load_average)

read -r bare _ _ < <(stats "$work/first.0")
echo "Exec to the first picture shown, median and min of $runs runs each, in turns under one Xvfb;"
echo "load average before $load_before, after $load_after"
echo
echo "| program | first picture, ms median / min | × bare window | the game's own count from main, ms |"
echo "|---|---|---|---|"
for i in 0 1 2; do
  read -r med lo _ < <(stats "$work/first.$i")
  read -r own _ _ < <(stats "$work/stats.$i")
  [ "$own" = "-" ] && own="–"
  echo "| ${names[$i]} | $med / $lo | $(ratio "$med" "$bare") | $own |"
done
