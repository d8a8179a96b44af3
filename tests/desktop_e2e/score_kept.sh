#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A score reached in play is saved while the game runs, and SIGKILL loses
# nothing of it: firing low and fast hits every vehicle that passes x = 611;
# once the file shows a higher score than it held, the firing stops, and
# the file must come to hold the best score the screen shows, checked with
# the program frozen (SIGSTOP) so that neither can move between the two
# looks; then SIGKILL.
set -euo pipefail
. "$(dirname "$0")/../lib/desktop.sh"
desktop_setup score-kept "$@"
start_xvfb 1280x800 xvfb || fail "Xvfb did not start"

stored_score() { sed -n 's/^Score=//p' "$score_file" 2>/dev/null; }
risen() {
  local now
  now=$(stored_score)
  [ "${now:-0}" -gt 150 ]
}

# The best score line of the screen against the driver's frame for the
# score in the file, with the program stopped between the shot and the read.
# A save takes about a second, so a new best score may be on the screen
# before it is in the file: then the program goes on a little, and again.
screen_is_stored() {
  kill -STOP "$game_pid"
  stored=$(stored_score)
  shoot "$work/scored.png"
  [ -f "$work/ref_scored_$stored.png" ] || reference "$work/ref_scored_$stored.png" "set highScore $stored" "tick"
  same "$work/scored.png" "$work/ref_scored_$stored.png" 400x30+0+10 && return 0
  kill -CONT "$game_pid"
  sleep 0.3
  return 1
}

step "a score reached survives SIGKILL"
printf '[HighScore]\nScore=150\n' >"$score_file"
launch
focus
xdotool key Return
xdotool keydown Down
sleep 1
xdotool keyup Down
xdotool key --repeat 800 --delay 50 space &
fire_pid=$!
e2e_track "$fire_pid"
wait_for 40 risen || fail "no score reached in 40 s of play was saved while the game ran"
kill "$fire_pid" 2>/dev/null || true
wait_gone "$fire_pid"
wait_for 30 screen_is_stored ||
  fail "the file holds $stored, not the high score on the screen ($(differing "$work/scored.png" "$work/ref_scored_$stored.png" 400x30+0+10) pixels differ)"
kill -KILL "$game_pid"
wait_gone "$game_pid"
[ "$(stored_score)" = "$stored" ] || fail "after SIGKILL the file holds $(stored_score), not $stored"
echo "saved while playing, and kept through SIGKILL: $stored"
