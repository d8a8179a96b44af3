#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows part of ./test.sh: installs mingw-w64 and Wine, cross-builds
# tolvenar.exe, tolvenar-headless.exe and the zip package, makes a Wine
# prefix of its own in a temporary folder, and runs the Windows tests there:
# the same scenarios on both systems, the high-score file through the
# Windows file functions, a best score saved during play, and the real
# program played under Xvfb.
#
# usage: tests/windows/run.sh LINUX_HEADLESS [TOLVENAR_BOARD]
#   (the Linux driver to compare with; a board to play for, when built)
# KEEP_WINDOWS_TESTS=1 keeps the work folder for a look afterwards.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=../lib/e2e.sh
. "$here/../lib/e2e.sh"
linux_headless=$(realpath "$1")
start=$(date +%s)

"$root/tools/install-deps.sh" test windows

build="$root/build-win"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$jobs" --target tolvenar tolvenar-headless package-zip windows_trust_cert
exe="$build/platform/windows/tolvenar.exe"
headless_exe="$build/platform/headless/tolvenar-headless.exe"

work=$(mktemp -d /tmp/tolvenar-windows.XXXXXX)
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to fetch Mono or Gecko
unset WAYLAND_DISPLAY
xvfb_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if [ "${KEEP_WINDOWS_TESTS:-}" = "" ]; then rm -rf "$work"; else echo "kept $work"; fi
}
trap cleanup EXIT

passed=0
failed=0
check() {  # check NAME COMMAND...: runs one group of tests, counts it
  local name=$1
  shift
  echo "---- $name"
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "---- $name: FAILED"
  fi
}

zip="$build/Tolvenar-$(sed -n 's/^project(Tolvenar VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")-win64.zip"
package_ok() {
  local listing
  listing=$(cmake -E tar tf "$zip")
  for f in tolvenar.exe BGM.mid "How to play.txt" LICENSE.txt copyright.txt; do
    grep -q "/$f\$" <<<"$listing" || { echo "FAIL: $zip has no $f" >&2; return 1; }
  done
  echo "$(basename "$zip"): $(tr '\n' ' ' <<<"$listing")"
  echo "tolvenar.exe: $(stat -c %s "$exe") bytes"
}
check package package_ok

# One X server for every Wine run: Wine's desktop process starts with the
# first program and keeps the display it found then.
# (Room for the window at 2x: the opening size is still 1x, the largest
# multiple that fits 85 % of it.)
start_xvfb 2048x1024 xvfb || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.err")" >&2; exit 1; }
xvfb_pid=$xvfb_started_pid

echo "---- Wine prefix"
prefix_start=$(date +%s)
# A fresh prefix as a player's would be, with no font replacements: the
# game's texts, the notice's included, must be legible without them.
wineboot -i >/dev/null 2>&1
wineserver -w
wineserver -p 60  # one server for all the runs below, not one each
echo "prefix ready in $(($(date +%s) - prefix_start)) s"

check "same output on Linux and Windows" bash "$here/determinism.sh" "$linux_headless" "$headless_exe" "$work/determinism"
check "high-score file" bash "$here/store.sh" "$headless_exe" "$work/store"
check "a best score kept through kill -9" bash "$here/score_kept.sh" "$exe" "$headless_exe" "$work/score_kept"
check "tolvenar.exe under Xvfb" bash "$here/e2e.sh" "$exe" "$headless_exe" "$linux_headless" "$work/e2e"
if [ -n "${2:-}" ]; then
  check "playing for a board" bash "$here/board.sh" "$exe" "$linux_headless" "$(realpath "$2")" "$work/board" \
    "$build/platform/windows/windows_trust_cert.exe"
fi

echo "Windows tests: $passed of $((passed + failed)) groups passed in $(($(date +%s) - start)) s"
[ "$failed" -eq 0 ]
