#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The desktop program's idle cost against a bare SDL2 window: builds the bare
# program (tests/bench/bare_window.cpp: a 953 x 390 frame shown 64 times a
# second through the window surface, no OpenGL), then runs it and the game
# side by side under one Xvfb, all at once, each in a window of its own
# (or one at a time, below):
#
#   bare window                  the floor for showing frames this way
#   game, no music               no BGM.mid found; effects through the mixer
#   game, our music              our BGM.mid, played from its rendering
#   game, a player's MIDI        a BGM.mid of the player's, synthesised
#
# The game sits at its start screen (it draws every tick there too). Each
# run measures the CPU time of every thread of each program over a while
# (IDLE_SECONDS, default 30) after a warm-up, its resident memory at the end,
# and the game's own tick rate (TOLVENAR_STATS=1); the table gives the median
# of RUNS runs (default 5) with the range. Sound goes through SDL's dummy driver, which runs the mixer in real
# time like a sound card would.
#
#   tests/bench/idle_cpu.sh [BUILD_DIR]       (default: build, a Release build)
#   IDLE_SECONDS=10 RUNS=3 tests/bench/idle_cpu.sh      a quicker look
#   BUSY=2 ALONE=1 tests/bench/idle_cpu.sh    the same while two busy loops
#       keep both cores busy (in a session of their own, as a build started
#       from another terminal is), each program on its own in turn (ALONE=1)
#       so that none pays for another's start: the column that matters is
#       then ticks/s, counted from the game's first tick to its last
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../lib/xvfb.sh
. "$root/tests/lib/xvfb.sh"
build=${1:-$root/build}
seconds=${IDLE_SECONDS:-30}
runs=${RUNS:-5}
warmup=3

for tool in Xvfb xdotool g++ pkg-config; do
  command -v "$tool" >/dev/null || { echo "idle_cpu.sh: needs $tool (tools/install-deps.sh test)" >&2; exit 1; }
done
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j2 --target tolvenar >/dev/null
program=$build/platform/sdl/tolvenar

work=$(mktemp -d /tmp/tolvenar-idle.XXXXXX)
pids=()
busy_pids=()
xvfb_pid=""
cleanup() {
  for p in "${pids[@]}" "${busy_pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck disable=SC2046
g++ -O2 -o "$work/bare_window" "$root/tests/bench/bare_window.cpp" $(pkg-config --cflags --libs sdl2)

# Where each program runs from, and so which music it finds: none in an
# empty folder (a copy of the program, away from the build's music); ours
# beside the built program; a player's own in the current folder.
mkdir -p "$work/none/bin" "$work/none/run" "$work/ours" "$work/player"
cp "$program" "$work/none/bin/tolvenar"
music_dir=$(dirname "$program")
[ -f "$music_dir/BGM.mid" ] || { echo "idle_cpu.sh: no BGM.mid beside $program" >&2; exit 1; }
# The player's file: our music with one note's velocity changed, so it is
# not ours byte for byte and goes through the synthesiser.
python3 - "$music_dir/BGM.mid" "$work/player/BGM.mid" <<'EOF'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
for i in range(14, len(data) - 2):
    if data[i] & 0xF0 == 0x90 and data[i + 1] < 0x80 and 0 < data[i + 2] < 0x7F:
        data[i + 2] += 1
        break
open(sys.argv[2], 'wb').write(data)
EOF

names=("bare window" "game, no music" "game, our music" "game, a player's MIDI")

start_xvfb 1280x1700 xvfb || { echo "idle_cpu.sh: Xvfb did not start" >&2; exit 1; }
xvfb_pid=$xvfb_started_pid
export SDL_AUDIODRIVER=dummy
export TOLVENAR_STATS=1
export XDG_DATA_HOME="$work/data"

# CPU nanoseconds of every thread of a process so far.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s }'; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status; }

start() {  # start INDEX: launches program INDEX, sets started_pid
  local i=$1
  case $i in
    0) "$work/bare_window" 2>"$work/err.$i" & ;;
    1) (cd "$work/none/run" && exec "$work/none/bin/tolvenar" 2>"$work/err.$i") & ;;
    2) (cd "$work/ours" && exec "$program" 2>"$work/err.$i") & ;;
    3) (cd "$work/player" && exec "$program" 2>"$work/err.$i") & ;;
  esac
  started_pid=$!
}

busy=${BUSY:-0}
for _ in $(seq "$busy"); do
  setsid yes >/dev/null &
  busy_pids+=("$!")
done
# Runs programs INDEX... at once: each window in a place of its own, so
# that none hides another, then the measures after the warm-up.
measure() {
  pids=()
  local i wid after
  for i in "$@"; do
    start "$i"
    pids[i]=$started_pid
  done
  for i in "$@"; do
    wid=$(timeout 20 xdotool search --sync --onlyvisible --pid "${pids[$i]}" 2>/dev/null | head -n1) ||
      { echo "idle_cpu.sh: ${names[$i]}: no window appeared" >&2; cat "$work/err.$i" >&2; exit 1; }
    xdotool windowmove "$wid" 0 $((i * 420))
  done
  sleep "$warmup"
  for i in "$@"; do before[i]=$(cpu_ns "${pids[$i]}"); done
  sleep "$seconds"
  for i in "$@"; do
    after=$(cpu_ns "${pids[$i]}")
    awk -v a="$after" -v b="${before[$i]}" -v s="$seconds" 'BEGIN { printf "%.3f\n", (a - b) / s / 1e7 }' >>"$work/cpu.$i"
    awk -v k="$(rss_kb "${pids[$i]}")" 'BEGIN { printf "%.1f\n", k / 1024 }' >>"$work/rss.$i"
  done
  for i in "$@"; do kill -TERM "${pids[$i]}" 2>/dev/null || true; done
  for i in "$@"; do wait "${pids[$i]}" 2>/dev/null || true; done
  pids=()
  for i in "$@"; do
    [ "$i" -gt 0 ] && sed -n 's/.*(\([0-9.]*\) ticks\/s).*/\1/p' "$work/err.$i" >>"$work/ticks.$i"
  done
  return 0
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for run in $(seq "$runs"); do
  if [ "${ALONE:-0}" = 1 ]; then
    for i in 0 1 2 3; do measure "$i"; done
  else
    measure 0 1 2 3
  fi
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
for p in "${busy_pids[@]}"; do kill "$p" 2>/dev/null || true; done
busy_pids=()

# The music each game played, as it said.
grep -q "no music" "$work/err.1" || echo "idle_cpu.sh: note: the game without music found some" >&2
for i in 2 3; do
  ! grep -q "no music" "$work/err.$i" || { echo "idle_cpu.sh: ${names[$i]}: $(grep 'no music' "$work/err.$i")" >&2; }
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%s %s %s\n", m, v[1], v[NR] }'; }
read -r bare_cpu _ _ < <(median "$work/cpu.0")
read -r bare_rss _ _ < <(median "$work/rss.0")

how="side by side under one Xvfb"
[ "${ALONE:-0}" = 1 ] && how="one at a time under one Xvfb"
echo "Idle at the start screen, $how: median of $runs runs of $seconds s (range)"
[ "$busy" -gt 0 ] && echo "with $busy busy loops running all along"
echo "load average before $load_before, after $load_after"
echo
echo "| program | CPU, % of a core | against the bare window | resident MB | against the bare window | ticks/s |"
echo "|---|---|---|---|---|---|"
for i in 0 1 2 3; do
  read -r cpu lo hi < <(median "$work/cpu.$i")
  read -r rss rlo rhi < <(median "$work/rss.$i")
  ticks="–"
  if [ "$i" -gt 0 ]; then
    read -r t tlo thi < <(median "$work/ticks.$i")
    ticks="$t ($tlo–$thi)"
  fi
  printf '| %s | %.2f (%.2f–%.2f) | %.2f× | %s (%s–%s) | %.2f× | %s |\n' "${names[$i]}" "$cpu" "$lo" "$hi" \
    "$(awk -v a="$cpu" -v b="$bare_cpu" 'BEGIN { print a / b }')" "$rss" "$rlo" "$rhi" \
    "$(awk -v a="$rss" -v b="$bare_rss" 'BEGIN { print a / b }')" "$ticks"
done
