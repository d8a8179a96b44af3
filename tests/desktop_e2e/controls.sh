#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Playing in the window: holding Right moves the cannon and nothing else,
# Enter takes the prompt away, P pauses (the band shows, nothing moves, a
# release still arrives) and resumes, losing the focus pauses, and Space
# fires a shot that is heard.
set -euo pipefail
. "$(dirname "$0")/../lib/desktop.sh"
desktop_setup controls "$@"
start_xvfb 1280x800 xvfb || fail "Xvfb did not start"
reference "$work/ref_start.png" "tick 2"
reference "$work/ref_started.png" "tap enter" "tick 2"
launch
wait_match 10 "$work/start.png" "$work/ref_start.png" || fail "the start screen never showed (see $work)"

# The cannon stands at y 269..299; the picture above and below stays put.
moved_both_ways() {  # the cannon left its place and shows further right
  differ_by 20 "$work/start.png" "$work/moved.png" 80x80+400+220 &&
    differ_by 20 "$work/start.png" "$work/moved.png" 400x80+500+220
}
step "holding Right"
focus
xdotool keydown Right
sleep 1
xdotool keyup Right
wait_shot 10 "$work/moved.png" moved_both_ways ||
  fail "the cannon did not move when Right was held ($(differing "$work/start.png" "$work/moved.png" 80x80+400+220) pixels left, $(differing "$work/start.png" "$work/moved.png" 400x80+500+220) right)"
same "$work/start.png" "$work/moved.png" 953x220+0+0 || fail "holding Right changed the picture above the cannon"
same "$work/start.png" "$work/moved.png" 953x90+0+300 || fail "holding Right changed the ground"

step "Enter"
xdotool key Return
wait_match 10 "$work/started.png" "$work/ref_started.png" 953x40+0+50 ||
  fail "after Enter the prompt area differs from a started game in $(differing "$work/started.png" "$work/ref_started.png" 953x40+0+50) pixels"
differ_by 100 "$work/start.png" "$work/started.png" 953x40+0+50 || fail "Enter did not take the prompt away"

step "pause"
band=953x88+0+124
xdotool key p
wait_shot 10 "$work/paused.png" differ_by 1000 "$work/started.png" "$work/paused.png" "$band" || fail "P did not show the pause band"
dark=$(dark_pixels "$work/paused.png" 953x60+0+136)
[ "$dark" -ge 200 ] || fail "the pause band has no text ($dark dark pixels)"
xdotool keydown Right
sleep 1
xdotool keyup Right
sleep 0.3
shoot "$work/paused_right.png"
same "$work/paused.png" "$work/paused_right.png" || fail "the picture changed while paused and Right was held"
xdotool key p
wait_shot 10 "$work/resumed.png" differ_by 1000 "$work/paused.png" "$work/resumed.png" "$band" || fail "P did not take the pause band away"
# A Right left held would move the cannon from the first period on.
sleep 0.3
shoot "$work/resumed.png"
# Around the cannon, clear of the first vehicles coming in from the edges.
cannon=400x80+300+220
same "$work/paused.png" "$work/resumed.png" "$cannon" || fail "the cannon moved on resuming: Right stuck down"
xdotool keydown Right
sleep 0.5
xdotool keyup Right
wait_shot 10 "$work/moved_again.png" differ_by 20 "$work/resumed.png" "$work/moved_again.png" "$cannon" ||
  fail "Right does not move the cannon after resuming"

step "losing the focus pauses"
xdotool windowfocus "$(xwininfo -root | awk '/Window id/ { print $4 }')"
wait_shot 10 "$work/unfocused.png" same "$work/paused.png" "$work/unfocused.png" "$band" || fail "losing the focus did not pause the game"
focus
xdotool key p
wait_shot 10 "$work/refocused.png" differ_by 1000 "$work/paused.png" "$work/refocused.png" "$band" || fail "P did not resume after the focus came back"

step "Space"
before=$(track_end)
[ "$before" -ge 44100 ] || fail "the sound track is not being written ($before bytes)"
grep -q "no music" "$err_file" || fail "music was found although none should be (see the program's messages)"
cmp -s -n "$before" "$track_file" /dev/zero || fail "the sound track is not silent before the shot"
xdotool key space
second=$(bytes_of 1)
wait_for 10 track_reaches $((before + second)) || true
level=$(rms "$before" "$second")
heard "$level" || fail "the second after Space is silent (RMS $level)"
echo "RMS of the second after the shot: $level"
