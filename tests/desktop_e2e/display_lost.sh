#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The display going away ends the program with code 1, after the closing
# save: a window force-closed (xdotool windowkill) and the X server killed.
# The best score is read at the start; the file then goes, so only a save
# brings it back.
set -euo pipefail
. "$(dirname "$0")/../lib/desktop.sh"
desktop_setup display-lost "$@"
start_xvfb 1280x800 xvfb || fail "Xvfb did not start"
stored=150

step "the window force-closed"
printf '[HighScore]\nScore=%s\n' "$stored" >"$score_file"
launch
rm -f "$score_file"
xdotool windowkill "$wid"
wait_gone "$game_pid"
[ "$exit_code" = "1" ] || fail "a force-closed window ended the program with $exit_code"
[ "$(sed -n 's/^Score=//p' "$score_file" 2>/dev/null)" = "$stored" ] || fail "a force-closed window lost the high score"
grep -q "lost the connection to the display" "$err_file" || fail "a force-closed window is not explained"

step "the X server killed"
launch
rm -f "$score_file"
kill "$xvfb_started_pid"
wait_gone "$game_pid"
[ "$exit_code" = "1" ] || fail "the X server's death ended the program with $exit_code"
[ "$(sed -n 's/^Score=//p' "$score_file" 2>/dev/null)" = "$stored" ] || fail "the X server's death lost the high score"
