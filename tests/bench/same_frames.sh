#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The same frames, byte for byte, from two builds of the headless driver: a
# long fixed game (the play of tests/windows/long_play.awk with one life at
# each start, so that it ends and restarts) stepped one tick at a time, the
# frame written after every tick by both, every pair compared. For changes
# meant to leave the pixels alone: build the driver before and after, then
#
#   tests/bench/same_frames.sh OLD/tolvenar-headless NEW/tolvenar-headless [COMMANDS]
#
# COMMANDS (default 400, about 2000 ticks) sets the length; a frame costs
# about 30 ms to write, per driver.
set -euo pipefail

old=$1
new=$2
commands=${3:-400}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/bench.sh
. "$here/../lib/bench.sh"
bench_work frames

# One tick per line, each followed by a frame; one life after every Enter.
awk -v commands="$commands" -f "$here/../windows/long_play.awk" |
  awk -v dir="$work/FRAMES" '
    /^tick/ { n = ($2 == "" ? 1 : $2); for (i = 0; i < n; i++) { t++; print "tick"; printf "frame %s/%06d.png\n", dir, t }; next }
    /^(state|events)$/ { next }
    { print }
    /enter$/ { print "set life 1" }
  ' >"$work/script.txt"
ticks=$(grep -c '^tick$' "$work/script.txt")

for side in old new; do
  mkdir -p "$work/$side"
  sed "s|$work/FRAMES|$work/$side|" "$work/script.txt" >"$work/$side.txt"
  driver=$old
  [ "$side" = new ] && driver=$new
  "$driver" --seed 4242 "$work/$side.txt" >/dev/null
done

differing=0
first=""
for f in "$work"/old/*.png; do
  name=$(basename "$f")
  if ! cmp -s "$f" "$work/new/$name"; then
    differing=$((differing + 1))
    [ -n "$first" ] || first=${name%.png}
  fi
done
distinct=$(sha1sum "$work"/new/*.png | cut -d' ' -f1 | sort -u | wc -l)
echo "same_frames.sh: $ticks ticks, $distinct different frames among them"
if [ "$differing" -ne 0 ]; then
  echo "same_frames.sh: $differing frames differ, the first after tick $((10#$first))" >&2
  exit 1
fi
echo "same_frames.sh: every frame is byte for byte the same"
