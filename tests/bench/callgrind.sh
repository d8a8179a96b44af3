#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instructions per frame, counted by callgrind: the typical play frame (the
# core's frame, then the present step), a player holding Space at stage 20
# against a whole-frame copy, and the worst frame with 600 objects
# against SDL2's RLE colour-key composition of the same sprites; then what
# checking a recording costs (tolvenar-headless --replay, the whole run).
#
#   tests/bench/callgrind.sh [BUILD_DIR]     (default: build; Release with the tests if new)
#   FRAMES=N tests/bench/callgrind.sh        frames counted per figure (default 50)
#
# (glibc's memcpy counted as tests/lib/bench.sh says.)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../lib/bench.sh
. "$root/tests/lib/bench.sh"
build=${1:-$root/build}
frames=${FRAMES:-50}

need valgrind
bench_build "$build" tolvenar_game_bench tolvenar_blit_bench tolvenar-headless
bench_work callgrind

# count NAME PROGRAM ARGS...: instructions per frame of what the program collects.
count() {
  local name=$1 total
  shift
  total=$(callgrind_total "$work/cg" --collect-atstart=no "$@" --frames="$frames")
  [ -n "$total" ] || { echo "callgrind.sh: no count for $name" >&2; exit 1; }
  echo $((total / frames))
}

game=$build/tests/tolvenar_game_bench
blit=$build/tests/tolvenar_blit_bench
typical_frame=$(count typical "$game" --count=typical:frame)
typical_present=$(count typical "$game" --count=typical:present)
full_frame=$(count full "$game" --count=full:frame)
full_present=$(count full "$game" --count=full:present)
held_frame=$(count held "$game" --count=held:frame)
held_present=$(count held "$game" --count=held:present)
held_whole=$(count held "$game" --count=held:whole)
held_field=$(grep -o 'stage.*' "$work/cg.log")
worst_frame=$(count frame "$blit" --count=frame)
worst_present=$(count present "$blit" --count=present)
ours=$(count ours "$blit" --count=ours)
sdl=$(count sdl "$blit" --count=sdl)
floor=$(count memcpy "$blit" --count=memcpy)

mi_decimals=3

echo "Instructions per frame (callgrind, $frames frames each, GLIBC_TUNABLES=$callgrind_tunables; load average $(load_average))"
echo
echo "| frame | core frame | present | frame + present |"
echo "|---|---|---|---|"
echo "| typical play (4 vehicles, 3 balls, 2 explosions) | $(mi "$typical_frame") | $(mi "$typical_present") | $(mi $((typical_frame + typical_present))) |"
echo "| full pools (200 of each) | $(mi "$full_frame") | $(mi "$full_present") | $(mi $((full_frame + full_present))) |"
echo "| Space held at stage 20 (through the game's clock; $held_field) | $(mi "$held_frame") | $(mi "$held_present") | $(mi $((held_frame + held_present))) |"
echo "| worst, the 600 objects below | $(mi "$worst_frame") | $(mi "$worst_present") | $(mi $((worst_frame + worst_present))) |"
echo
echo "Held Space: the present is $(ratio "$held_present" "$held_whole") of a whole-frame copy ($(mi "$held_whole")), the frame and present together $(ratio $((held_frame + held_present)) "$held_whole")."
echo
echo "| 600 keyed sprites on the background and ground | per frame | against SDL |"
echo "|---|---|---|"
echo "| the game's frame (adds texts, cannon, lines) | $(mi "$worst_frame") | $(ratio "$worst_frame" "$sdl") |"
echo "| SDL2 colour key, 32-bit sprites, RLE | $(mi "$sdl") | 1.00× |"
echo "| our blitter, the sprites only | $(mi "$ours") | $(ratio "$ours" "$sdl") |"
echo "| memcpy of the finished frame (floor) | $(mi "$floor") | $(ratio "$floor" "$sdl") |"

# check FILE: instructions of the whole run of `tolvenar-headless --replay FILE`.
headless=$build/platform/headless/tolvenar-headless
check() { callgrind_total "$work/cg" "$headless" --replay "$1"; }
long_periods=$(sed -n 's/^\([0-9]*\) end .*/\1/p' "$root/tests/replays/long.replay")
long_check=$(check "$root/tests/replays/long.replay")
echo 'tick 5529600' | "$headless" --seed 1 --record "$work/day.replay" >/dev/null
day_check=$(check "$work/day.replay")
per_second() { awk -v n="$1" -v p="$2" 'BEGIN { printf "%.2f M", n / (p / 64) / 1e6 }'; }

echo
echo "| checking a recording (tolvenar-headless --replay, the whole run) | instructions | per second of play |"
echo "|---|---|---|"
echo "| long.replay, a six-minute game to stage 17 | $(mi "$long_check") | $(per_second "$long_check" "$long_periods") |"
echo "| 24 hours at the start screen | $(mi "$day_check") | $(per_second "$day_check" 5529600) |"
