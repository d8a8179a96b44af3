#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tolvenar.exe idle under Wine against two bare Win32 windows
# (tests/bench/windows/win_floor.cpp, cross-built here): one that paints a
# whole frame 64 times a second, and one that paints only when asked and
# otherwise just wakes 64 times a second. All three at once under one Xvfb
# and one Wine prefix, start order turned each run; the game at its start
# screen, without music (run from a folder without BGM.mid). CPU of each
# program's process over SECONDS_EACH after a warm-up, min / median of RUNS;
# wineserver and Xvfb, which serve all three, are rows of their own.
#
#   tests/bench/wine_idle.sh [BUILD_WIN]    (default: build-win; configured and built if missing)
#   RUNS=5 SECONDS_EACH=30 tests/bench/wine_idle.sh
# Needs tools/install-deps.sh test windows.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../lib/bench.sh
. "$root/tests/lib/bench.sh"
build=${1:-$root/build-win}
runs=${RUNS:-5}
seconds=${SECONDS_EACH:-30}
warmup=5

need Xvfb xdotool wine wineserver x86_64-w64-mingw32-g++-posix
bench_configure=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release)
bench_build "$build" tolvenar
exe=$build/platform/windows/tolvenar.exe

bench_work wine
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY
bench_on_exit() { wineserver -k 2>/dev/null || true; }

x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -static -mwindows -o "$work/win_floor.exe" \
  "$root/tests/bench/windows/win_floor.cpp" -lgdi32
mkdir -p "$work/run"
cp "$exe" "$work/run/tolvenar.exe"

bench_xvfb xvfb 1280x1400
export DISPLAY="$xvfb_display"
wineboot -i >/dev/null 2>&1
wineserver -w
# The wineserver that serves every program from here on.
wine cmd /c exit >/dev/null 2>&1 || true

names=("Win32 window painting 64 times a second" "Win32 window painting once" "tolvenar.exe idle (start screen)")
titles=('^win floor, paints 64 a second$' '^win floor, paints once$' '^Tolvenar$')
launch() {  # launch INDEX: sets launched_pid
  case $1 in
    0) (cd "$work/run" && exec wine "$work/win_floor.exe") >/dev/null 2>&1 & ;;
    1) (cd "$work/run" && exec wine "$work/win_floor.exe" --once) >/dev/null 2>&1 & ;;
    2) (cd "$work/run" && exec wine "$work/run/tolvenar.exe") >/dev/null 2>&1 & ;;
  esac
  launched_pid=$!
}
# The process that runs a window, as Wine names it on the window.
process_of() {  # process_of WINDOW
  xdotool getwindowpid "$1" 2>/dev/null || true
}
# Our prefix's wineserver: the one started with our WINEPREFIX (other
# prefixes' servers may run on the machine at the same time).
our_wineserver() {
  local p
  for p in $(ps -eo pid=,comm= | awk '$2 ~ /^wineserver/ { print $1 }'); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && { echo "$p"; return; }
  done
  echo "wine_idle.sh: cannot find the wineserver of $WINEPREFIX" >&2
  exit 1
}

load_before=$(load_average)
for run in $(seq "$runs"); do
  pids=()
  for k in 0 1 2; do
    i=$(((k + run) % 3))
    launch "$i"
    pids+=("$launched_pid")
  done
  declare -A proc=()
  for i in 0 1 2; do
    wid=$(timeout 60 xdotool search --sync --onlyvisible --name "${titles[$i]}" 2>/dev/null | head -n1) ||
      { echo "wine_idle.sh: ${names[$i]}: no window appeared" >&2; exit 1; }
    xdotool windowmove "$wid" 0 $((i * 450))
    proc[$i]=$(process_of "$wid")
    [ -n "${proc[$i]}" ] || { echo "wine_idle.sh: ${names[$i]}: no process for its window" >&2; exit 1; }
  done
  server=$(our_wineserver)
  sleep "$warmup"
  declare -A before=()
  for i in 0 1 2; do before[$i]=$(cpu_ns "${proc[$i]}"); done
  server_before=$(cpu_ns "$server")
  xvfb_before=$(cpu_ns "$xvfb_pid")
  sleep "$seconds"
  for i in 0 1 2; do
    cpu_percent "$(cpu_ns "${proc[$i]}")" "${before[$i]}" "$seconds" >>"$work/cpu.$i"
    rss_mb "${proc[$i]}" >>"$work/rss.$i"
  done
  cpu_percent "$(cpu_ns "$server")" "$server_before" "$seconds" >>"$work/cpu.server"
  cpu_percent "$(cpu_ns "$xvfb_pid")" "$xvfb_before" "$seconds" >>"$work/cpu.xvfb"
  for i in 0 1 2; do kill -TERM "${proc[$i]}" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  pids=()
done
load_after=$(load_average)

read -r once _ _ < <(stats "$work/cpu.1")
read -r every _ _ < <(stats "$work/cpu.0")
echo "Under Wine, all three at once under one Xvfb, CPU % of one core (min / median of $runs runs of $seconds s);"
echo "load average before $load_before, after $load_after"
echo
echo "| program | CPU % min / median | × painting once | × painting 64 a second | resident MB |"
echo "|---|---|---|---|---|"
for i in 0 1 2 server xvfb; do
  read -r cpu lo _ < <(stats "$work/cpu.$i")
  read -r rss _ _ < <(stats "$work/rss.$i")
  case $i in
    server) name="wineserver, serving all three" ;;
    xvfb) name="Xvfb, serving all three" ;;
    *) name=${names[$i]} ;;
  esac
  [ "$rss" = "-" ] && rss="–"
  printf '| %s | %.2f / %.2f | %s | %s | %s |\n' "$name" "$lo" "$cpu" "$(ratio "$cpu" "$once")" "$(ratio "$cpu" "$every")" "$rss"
done
