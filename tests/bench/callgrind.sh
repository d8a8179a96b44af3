#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instructions per frame, counted by callgrind: the typical play frame (the
# core's frame, then the present step), a player holding Space at stage 20
# against a whole-frame copy, and the worst frame with 600 objects
# against SDL2's RLE colour-key composition of the same sprites; then what
# checking a recording costs (tolvenar-headless --replay, the whole run).
#
#   tests/bench/callgrind.sh [BUILD_DIR]     (default: build, configured as Release if new)
#   FRAMES=N tests/bench/callgrind.sh        frames counted per figure (default 50)
#
# Counts are stable on a shared machine where timings are not. glibc's memcpy
# uses `rep movsb` for large copies, which callgrind counts as one
# instruction per byte; the tunable below makes it take its vector loop, as
# it does for smaller copies, so that copies count like the work they are.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
frames=${FRAMES:-50}
export GLIBC_TUNABLES=glibc.cpu.x86_rep_movsb_threshold=0x1000000000

command -v valgrind >/dev/null || { echo "callgrind.sh: needs valgrind (tools/install-deps.sh test)" >&2; exit 1; }
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
[ "$type" = "Release" ] || echo "callgrind.sh: note: $build is a $type build, not Release" >&2
cmake --build "$build" -j2 --target tolvenar_game_bench tolvenar_blit_bench tolvenar-headless >/dev/null

out=$(mktemp -d /tmp/tolvenar-callgrind.XXXXXX)
trap 'rm -rf "$out"' EXIT

# count PROGRAM ARGS...: instructions per frame of what the program collects.
count() {
  local name=$1
  shift
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/cg" "$@" --frames="$frames" \
    >"$out/log" 2>&1 || { cat "$out/log" >&2; exit 1; }
  local total
  total=$(sed -n 's/^summary: *//p' "$out/cg")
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
held_field=$(grep -o 'stage.*' "$out/log")
worst_frame=$(count frame "$blit" --count=frame)
worst_present=$(count present "$blit" --count=present)
ours=$(count ours "$blit" --count=ours)
sdl=$(count sdl "$blit" --count=sdl)
floor=$(count memcpy "$blit" --count=memcpy)

mi() { awk -v n="$1" 'BEGIN { printf "%.3f M", n / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f×", a / b }'; }

echo "Instructions per frame (callgrind, $frames frames each, $GLIBC_TUNABLES; load average $(cut -d' ' -f1-3 /proc/loadavg))"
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
check() {
  valgrind --tool=callgrind --callgrind-out-file="$out/cg" "$build/platform/headless/tolvenar-headless" --replay "$1" \
    >"$out/log" 2>&1 || { cat "$out/log" >&2; exit 1; }
  sed -n 's/^summary: *//p' "$out/cg"
}
headless=$build/platform/headless/tolvenar-headless
long_periods=$(sed -n 's/^\([0-9]*\) end .*/\1/p' "$root/tests/replays/long.replay")
long_check=$(check "$root/tests/replays/long.replay")
echo 'tick 5529600' | "$headless" --seed 1 --record "$out/day.replay" >/dev/null
day_check=$(check "$out/day.replay")
per_second() { awk -v n="$1" -v p="$2" 'BEGIN { printf "%.2f M", n / (p / 64) / 1e6 }'; }

echo
echo "| checking a recording (tolvenar-headless --replay, the whole run) | instructions | per second of play |"
echo "|---|---|---|"
echo "| long.replay, a six-minute game to stage 17 | $(mi "$long_check") | $(per_second "$long_check" "$long_periods") |"
echo "| 24 hours at the start screen | $(mi "$day_check") | $(per_second "$day_check" 5529600) |"
