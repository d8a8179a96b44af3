#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Scale, full screen, sound and a pause change nothing in the game: a game
# played in full screen without sound, paused midway, plays back to the
# same state in the headless driver, which has none of them, and the second
# paused is not in the recording.
set -euo pipefail
. "$(dirname "$0")/../lib/desktop.sh"
desktop_setup fullscreen-replay "$@"
start_xvfb 2560x1440 xvfb || fail "Xvfb did not start"
start_wm || fail "the window manager did not start"

step "a game in full screen, paused midway, replays the same"
launch --fullscreen --no-sound --record "$work/fullscreen.replay"
wait_geometry 2560x1440 "with --fullscreen"
focus
xdotool key Return
xdotool keydown Right
sleep 0.5
xdotool key p
sleep 1
xdotool keyup Right
xdotool key p space
sleep 0.5
xdotool key space
sleep 1
stop_game TERM
"$headless" --replay "$work/fullscreen.replay" >"$work/fullscreen.out" 2>&1 ||
  fail "the game played in full screen with a pause does not replay the same: $(cat "$work/fullscreen.out")"
# Right was let go while paused: its release is recorded at the period the
# pause held. A second paused would show as a step of 64 periods from
# there; a busy machine's hiccups are a few, but anywhere else (presenting
# the first frames in full screen on a loaded machine took half a second)
# they are no sign of the pause.
paused_at=$(sed -n 's/^\([0-9]*\) up right$/\1/p' "$work/fullscreen.replay")
[ -n "$paused_at" ] || fail "Right, let go while paused, is not in the recording"
awk -v p="$paused_at" '$2 == "step" && $1 - $3 == p && $3 >= 32 { exit 1 }' "$work/fullscreen.replay" ||
  fail "the pause left a stall in the recording: $(grep -E "^$paused_at |^[0-9]+ step " "$work/fullscreen.replay" | tr '\n' ';')"
