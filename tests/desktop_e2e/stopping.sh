#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Ways to stop that save the best score: the window closed and SIGTERM, each
# ending with code 0; a damaged BGM.mid and a sound system that never stops
# keep neither from working.
set -euo pipefail
. "$(dirname "$0")/../lib/desktop.sh"
desktop_setup stopping "$@"
start_xvfb 1280x800 xvfb || fail "Xvfb did not start"

step "closing the window"
launch
rm -f "$score_file"
"$close_window" "$wid"
wait_gone "$game_pid"
[ "$exit_code" = "0" ] || fail "closing the window ended the program with $exit_code"
grep -q '^\[HighScore\]' "$score_file" 2>/dev/null || fail "closing the window did not write $score_file"
grep -q '^Score=' "$score_file" || fail "$score_file holds no score"

step "SIGTERM"
rm -f "$score_file"
launch
stop_game TERM
[ "$exit_code" = "0" ] || fail "SIGTERM ended the program with $exit_code"
[ -f "$score_file" ] || fail "SIGTERM did not save the high score"

# A damaged file in the current folder once spun the audio thread, flooded
# standard error and kept SIGTERM from ending the program.
step "a damaged BGM.mid"
printf 'MThd\0\0\0\6\0\1\0\2\1\340MTrk\0\0\1\0\0\377' >"$work/run/BGM.mid"
: >"$err_file"
launch
refused='no music: ./BGM.mid is not a playable MIDI file'
wait_for 10 grep -q "$refused" "$err_file" || fail "a damaged BGM.mid was not refused"
sleep 1  # time enough for a flood
err_size=$(stat -c %s "$err_file")
[ "$err_size" -lt 2000 ] || fail "with a damaged BGM.mid, standard error grew to $err_size bytes"
[ "$(grep -c "$refused" "$err_file")" = "1" ] || fail "a damaged BGM.mid was not refused in one line"
stop_game TERM
[ "$exit_code" = "0" ] || fail "with a damaged BGM.mid, SIGTERM ended the program with $exit_code"
rm "$work/run/BGM.mid"

step "sound that never stops"
rm -f "$score_file"
LD_PRELOAD=$stuck_audio launch
stop_game TERM
[ "$exit_code" = "0" ] || fail "with the sound stuck, SIGTERM ended the program with $exit_code"
[ -f "$score_file" ] || fail "with the sound stuck, SIGTERM did not save the high score"
grep -q "the sound did not stop" "$err_file" || fail "leaving without the sound was not said"
