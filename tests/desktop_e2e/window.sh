#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window on a 1280 x 800 screen: its client area at 1x (2x would take
# nearly all of the screen), no smaller than the game and resizable, its
# 64 x 64 icon, and the first frame the headless driver's, prompt and all.
set -euo pipefail
. "$(dirname "$0")/../lib/desktop.sh"
desktop_setup window "$@"
start_xvfb 1280x800 xvfb || fail "Xvfb did not start"
reference "$work/ref_start.png" "tick 2"

step "window"
launch
[ "$(geometry)" = "953x390" ] || fail "the window's client area is $(geometry), not 953x390"
hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
echo "$hints" | grep -q "minimum size: 953 by 390" || fail "the window can be made smaller than the game"
echo "$hints" | grep -q "maximum size" && fail "the window cannot be resized"
# (Through a file: grep -q stopping early would break xprop's long output.)
xprop -id "$wid" _NET_WM_ICON >"$work/icon.txt"
grep -q "Icon (64 x 64)" "$work/icon.txt" || fail "the window has no 64 x 64 icon"

step "start screen"
wait_match 10 "$work/start.png" "$work/ref_start.png" ||
  fail "the start screen differs from the headless frame in $(differing "$work/start.png" "$work/ref_start.png") pixels (see $work)"
colours=$(/usr/bin/convert "$work/start.png" -format '%k' info:)
[ "$colours" -ge 2 ] || fail "the start screen is one flat colour"
# The start prompt is written in black at (250, 60).
dark=$(dark_pixels "$work/start.png" 400x30+250+60)
[ "$dark" -ge 100 ] || fail "no start prompt at (250, 60): $dark dark pixels"
