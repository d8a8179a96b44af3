#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The desktop program's CPU and memory, idle and played, against its floors,
# all at once. Three groups, one after the other in each run, every program
# of a group running at the same time in a window of its own under one Xvfb
# (in full screen, each under an Xvfb of its own), started in an order that
# turns by one each run:
#
#   1x   whole-frame floor, changed-only floor, bare Ogg player (our BGM.ogg),
#        game idle silent, game idle with its music, game with a player's
#        own BGM.mid, game played
#   2x   the two floors, game silent, game with music, game played (--scale 2)
#   fs   the same five in full screen, each on an Xvfb of its own
#        (1920 x 1080, jwm as window manager; the game draws at 2x there)
#
# The floors are tests/bench/bare_window.cpp: the whole-frame floor sends a
# whole frame every tick (what the game does today), the changed-only floor
# wakes 64 times a second and sends nothing when nothing changed. Idle is
# the start screen. Played is a game started with Enter and Space held down
# from then on (xdotool keydown), recorded; the stage it reached is read back
# from the recording's last line. The desktop program has no quicker way to
# a late stage, so "played" is an early stage; stage 17 and later differ
# only in their text (the spawn period stops at 200 ms).
#
# Each program's CPU time (all its threads) is taken over IDLE_SECONDS
# (default 30) after a warm-up, and its resident memory at the end; the
# table gives min / median of RUNS runs (default 5), and the ratios of the
# medians to the floors of the same group. Xvfb's own CPU is a row of its
# own (in full screen, a column: each program's own server). Sound goes
# through SDL's dummy driver, which mixes in real time as a sound card would.
#
#   tests/bench/idle_cpu.sh [BUILD_DIR]     (default: build; Release with the tests if new)
#   RUNS=3 IDLE_SECONDS=10 tests/bench/idle_cpu.sh     a quicker look
#   GROUPS_TO_RUN="1x fs" tests/bench/idle_cpu.sh      only those groups
#   BEFORE=OTHER_BUILD tests/bench/idle_cpu.sh   adds that build's game, idle
#       and silent, to every group: a before and after side by side
#   BUSY=2 tests/bench/idle_cpu.sh    with two busy loops keeping both cores
#       busy all along (in a session of their own, as a build started from
#       another terminal is): the column that matters is then ticks/s,
#       counted by the game from its first tick to its last
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../lib/bench.sh
. "$root/tests/lib/bench.sh"
build=$(realpath -m "${1:-$root/build}")
seconds=${IDLE_SECONDS:-30}
runs=${RUNS:-5}
groups=${GROUPS_TO_RUN:-1x 2x fs}
warmup=3

need Xvfb xdotool xprop jwm python3
bench_build "$build" tolvenar bench_bare_window bench_ogg_player
program=$build/platform/sdl/tolvenar
bare=$build/tests/bench_bare_window
ogg_player=$build/tests/bench_ogg_player
music_dir=$(dirname "$program")
for f in BGM.mid BGM.ogg; do
  [ -f "$music_dir/$f" ] || { echo "idle_cpu.sh: no $f beside $program" >&2; exit 1; }
done

bench_work idle
bench_on_exit() { xdotool keyup space 2>/dev/null || true; }

# Where each game runs from, and so which music it finds: none for a copy of
# the program in an empty folder; ours beside the built program; a player's
# own in the current folder (ours with one note's velocity changed, so that
# it is not ours byte for byte and goes through the synthesiser).
mkdir -p "$work/none/bin" "$work/none/run" "$work/ours" "$work/player"
cp "$program" "$work/none/bin/tolvenar"
before_build=${BEFORE:-}
if [ -n "$before_build" ]; then
  [ -x "$before_build/platform/sdl/tolvenar" ] || { echo "idle_cpu.sh: no $before_build/platform/sdl/tolvenar" >&2; exit 1; }
  mkdir -p "$work/before/bin"
  cp "$before_build/platform/sdl/tolvenar" "$work/before/bin/tolvenar"
fi
player_music "$music_dir/BGM.mid" "$work/player/BGM.mid"

# The X servers: one for the 1x windows, one for the 2x ones, and one for
# each full-screen program (two cannot be in full screen on one screen), each
# of those with a window manager. SDL puts its windows on the first screen of
# a server whatever DISPLAY names, so screens of one server would not do.
declare -A display=() server_pid=()
serve() {  # serve SEAT SIZE [wm]
  bench_xvfb "xvfb-$1" "$2"
  display[$1]=$xvfb_display
  server_pid[$1]=$xvfb_pid
  [ "${3:-}" = wm ] || return 0
  DISPLAY="$xvfb_display" jwm >/dev/null 2>&1 &
  servers+=("$!")
  for _ in $(seq 100); do
    xprop -display "$xvfb_display" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  echo "idle_cpu.sh: jwm did not take over $xvfb_display" >&2
  exit 1
}
for group in $groups; do
  case $group in
    1x) serve 1x 1280x3300 ;;
    2x) serve 2x 1920x4800 ;;
    fs) for slot in 0 1 2 3 4 ${BEFORE:+5}; do serve "fs$slot" 1920x1080 wm; done ;;
    *) echo "idle_cpu.sh: groups are 1x, 2x and fs, not '$group'" >&2; exit 2 ;;
  esac
done
for _ in $(seq "${BUSY:-0}"); do
  setsid yes >/dev/null &
  servers+=("$!")
done
export SDL_AUDIODRIVER=dummy TOLVENAR_STATS=1

members_of() {
  case $1 in
    1x) echo "whole changed ogg silent music midi played${before_build:+ before}" ;;
    *) echo "whole changed silent music played${before_build:+ before}" ;;
  esac
}
label() {
  case $1 in
    whole) echo "whole-frame floor" ;;
    changed) echo "changed-only floor" ;;
    ogg) echo "bare Ogg player (BGM.ogg)" ;;
    silent) echo "game idle, silent" ;;
    music) echo "game idle, its music" ;;
    midi) echo "game idle, a player's BGM.mid" ;;
    played) echo "game played (Space held)" ;;
    before) echo "game idle, silent: $before_build" ;;
  esac
}

# seat GROUP SLOT: the X server a member of GROUP in place SLOT runs on.
seat() { if [ "$1" = fs ]; then echo "fs$2"; else echo "$1"; fi; }

# launch GROUP MEMBER SLOT RUN: starts one program, sets launched_pid.
launch() {
  local group=$1 member=$2 slot=$3 run=$4 args=() fs=()
  case $group in
    1x) args=(--scale 1) ;;
    2x) args=(--scale 2) ;;
    fs) fs=(--fullscreen) ;;
  esac
  local home=$work/home/$group-$member
  mkdir -p "$home"
  local err=$work/err.$group.$member.$run
  (
    export DISPLAY="${display[$(seat "$group" "$slot")]}" XDG_CONFIG_HOME="$home" XDG_DATA_HOME="$home"
    case $member in
      whole) exec "$bare" "${args[@]}" "${fs[@]}" 2>"$err" ;;
      changed) exec "$bare" --changed-only "${args[@]}" "${fs[@]}" 2>"$err" ;;
      ogg) exec "$ogg_player" "$music_dir/BGM.ogg" 2>"$err" ;;
      silent) cd "$work/none/run" && exec "$work/none/bin/tolvenar" "${args[@]}" "${fs[@]}" 2>"$err" ;;
      before) cd "$work/none/run" && exec "$work/before/bin/tolvenar" "${args[@]}" "${fs[@]}" 2>"$err" ;;
      music) cd "$work/ours" && exec "$program" "${args[@]}" "${fs[@]}" 2>"$err" ;;
      midi) cd "$work/player" && exec "$program" "${args[@]}" "${fs[@]}" 2>"$err" ;;
      played) cd "$work/none/run" && exec "$work/none/bin/tolvenar" "${args[@]}" "${fs[@]}" \
        --record "$work/played.$group.$run.replay" 2>"$err" ;;
    esac
  ) &
  launched_pid=$!
}

# round GROUP RUN: one measurement of every member of GROUP at once.
round() {
  local group=$1 run=$2
  local -a members
  read -r -a members <<<"$(members_of "$group")"
  local n=${#members[@]} k i m wid
  declare -A pid=() before=() wids=() at=() server_before=()
  pids=()
  for ((k = 0; k < n; k++)); do
    i=$(((k + run) % n))
    m=${members[$i]}
    launch "$group" "$m" "$i" "$run"
    pid[$m]=$launched_pid
    at[$m]=${display[$(seat "$group" "$i")]}
    pids+=("$launched_pid")
  done
  for ((i = 0; i < n; i++)); do
    m=${members[$i]}
    [ "$m" = ogg ] && continue
    export DISPLAY=${at[$m]}
    wid=$(timeout 20 xdotool search --sync --onlyvisible --pid "${pid[$m]}" 2>/dev/null | head -n1) ||
      { echo "idle_cpu.sh: $group, $(label "$m"): no window appeared" >&2; cat "$work/err.$group.$m.$run" >&2; exit 1; }
    case $group in
      1x) xdotool windowmove "$wid" 0 $((i * 400)) ;;
      2x) xdotool windowmove "$wid" 0 $((i * 790)) ;;
    esac
    wids[$m]=$wid
  done
  sleep 1
  export DISPLAY=${at[played]}
  xdotool windowfocus --sync "${wids[played]}"
  xdotool key Return
  sleep 0.2
  xdotool keydown space
  sleep "$warmup"
  if [ "$group" = fs ]; then
    for m in "${members[@]}"; do
      [ "$(DISPLAY=${at[$m]} xdotool getwindowgeometry "${wids[$m]}" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')" = 1920 ] ||
        echo "idle_cpu.sh: note: run $run, $(label "$m") is not in full screen" >&2
    done
  fi
  for m in "${members[@]}"; do
    before[$m]=$(cpu_ns "${pid[$m]}")
    [ "$group" = fs ] && server_before[$m]=$(cpu_ns "${server_pid[$(seat fs "$(slot_of "$m")")]}")
  done
  local shared_before=""
  [ "$group" = fs ] || shared_before=$(cpu_ns "${server_pid[$group]}")
  sleep "$seconds"
  for m in "${members[@]}"; do
    cpu_percent "$(cpu_ns "${pid[$m]}")" "${before[$m]}" "$seconds" >>"$work/cpu.$group.$m"
    rss_mb "${pid[$m]}" >>"$work/rss.$group.$m"
    [ "$group" = fs ] && cpu_percent "$(cpu_ns "${server_pid[$(seat fs "$(slot_of "$m")")]}")" "${server_before[$m]}" "$seconds" >>"$work/xcpu.$group.$m"
  done
  [ "$group" = fs ] || cpu_percent "$(cpu_ns "${server_pid[$group]}")" "$shared_before" "$seconds" >>"$work/cpu.$group.xvfb"
  xdotool keyup space
  for m in "${members[@]}"; do kill -TERM "${pid[$m]}" 2>/dev/null || true; done
  for m in "${members[@]}"; do wait "${pid[$m]}" 2>/dev/null || true; done
  pids=()
  for m in "${members[@]}"; do
    sed -n 's/.*(\([0-9.]*\) ticks\/s).*/\1/p' "$work/err.$group.$m.$run" >>"$work/ticks.$group.$m"
  done
  # The stage the held Space reached: the recording ends with the state.
  grep ' state ' "$work/played.$group.$run.replay" | tail -n1 | grep -o ' stage=[0-9]*' | cut -d= -f2 >>"$work/stage.$group" || true
  return 0
}
# slot_of MEMBER: its place in the full-screen group, and so its server.
slot_of() {
  local -a members
  read -r -a members <<<"$(members_of fs)"
  local i
  for i in "${!members[@]}"; do [ "${members[$i]}" = "$1" ] && echo "$i"; done
}

load_before=$(load_average)
for run in $(seq "$runs"); do
  for group in $groups; do round "$group" "$run"; done
done
load_after=$(load_average)

for group in $groups; do
  for m in silent played; do
    grep -q "no music" "$work/err.$group.$m.1" || echo "idle_cpu.sh: note: $group, $(label "$m") found some music" >&2
  done
  for m in music midi; do
    [ -f "$work/err.$group.$m.1" ] || continue
    ! grep -q "no music\|cannot play" "$work/err.$group.$m.1" ||
      echo "idle_cpu.sh: $group, $(label "$m"): $(grep 'no music\|cannot play' "$work/err.$group.$m.1")" >&2
  done
done

echo "CPU (% of one core, min / median of $runs runs of $seconds s) and resident memory (median),"
echo "every program of a group at once, start order turned each run; 1x and 2x each under one Xvfb,"
echo "full screen under one Xvfb with jwm per program (its Xvfb's CPU beside it);"
echo "load average before $load_before, after $load_after"
[ "${BUSY:-0}" -gt 0 ] && echo "with ${BUSY} busy loops running all along"
for group in $groups; do
  read -r changed _ _ < <(stats "$work/cpu.$group.changed")
  read -r whole _ _ < <(stats "$work/cpu.$group.whole")
  echo
  echo "$group:"
  echo
  rows=$(members_of "$group")
  if [ "$group" = fs ]; then
    echo "| program | CPU % min / median | × changed-only floor | × whole-frame floor | its Xvfb, CPU % | resident MB | ticks/s |"
    echo "|---|---|---|---|---|---|---|"
  else
    echo "| program | CPU % min / median | × changed-only floor | × whole-frame floor | resident MB | ticks/s |"
    echo "|---|---|---|---|---|---|"
    rows="$rows xvfb"
  fi
  for m in $rows; do
    read -r cpu lo _ < <(stats "$work/cpu.$group.$m")
    read -r rss _ _ < <(stats "$work/rss.$group.$m")
    read -r ticks _ _ < <(stats "$work/ticks.$group.$m")
    name=$(label "$m")
    [ "$m" = xvfb ] && name="Xvfb, serving all of the above" rss="-"
    if [ "$m" = played ]; then
      read -r _ slo shi < <(stats "$work/stage.$group")
      name="$name, stage $slo–$shi"
    fi
    [ "$ticks" = "-" ] && ticks="–"
    [ "$rss" = "-" ] && rss="–"
    xvfb=""
    if [ "$group" = fs ]; then
      read -r x _ _ < <(stats "$work/xcpu.$group.$m")
      xvfb=$(awk -v x="$x" 'BEGIN { printf " %.2f |", x }')
    fi
    printf '| %s | %.2f / %.2f | %s | %s |%s %s | %s |\n' "$name" "$lo" "$cpu" "$(ratio "$cpu" "$changed")" \
      "$(ratio "$cpu" "$whole")" "$xvfb" "$rss" "$ticks"
  done
done
