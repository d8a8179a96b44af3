#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A 2560 x 1440 screen with a window manager: the window at 2x shows the
# headless frame doubled; F11 gives full screen, the 2x frame centred with
# black all round; full screen, Alt+Enter and --scale are kept in
# settings.ini across restarts.
set -euo pipefail
. "$(dirname "$0")/../lib/desktop.sh"
desktop_setup big-screen "$@"
start_xvfb 2560x1440 xvfb || fail "Xvfb did not start"
start_wm || fail "the window manager did not start"
# With no best score stored, as in the reference frame.
reference "$work/ref_start.png" "tick 2"
/usr/bin/convert "$work/ref_start.png" -scale 200% "$work/ref_start_2x.png"

step "2x on a 2560 x 1440 screen"
launch
wait_geometry 1906x780 "on a 2560 x 1440 screen"
wait_match 10 "$work/start_2x.png" "$work/ref_start_2x.png" ||
  fail "the 2x start screen is not the headless frame doubled (see $work)"

step "full screen"
focus
xdotool key F11
wait_geometry 2560x1440 "after F11"
# The frame at 2x in the middle, black all round.
frame_centred() {
  /usr/bin/convert "$work/fullscreen.png" -crop 1906x780+327+330 +repage "$work/fullscreen_frame.png" &&
    same "$work/fullscreen_frame.png" "$work/ref_start_2x.png"
}
wait_shot 10 "$work/fullscreen.png" frame_centred || fail "in full screen the frame is not the 2x frame centred"
for bar in 2560x330+0+0 2560x330+0+1110 327x780+0+330 327x780+2233+330; do
  lit=$(/usr/bin/convert "$work/fullscreen.png" -crop "$bar" +repage -format '%[fx:maxima]' info:)
  [ "$lit" = "0" ] || fail "the border $bar around the frame is not black"
done

step "settings survive a restart"
"$close_window" "$wid"
wait_gone "$game_pid"
grep -q '^FullScreen=yes' "$settings_file" || fail "full screen was not kept in $settings_file"
launch
wait_geometry 2560x1440 "full screen after a restart"
focus
xdotool key alt+Return
wait_geometry 1906x780 "after Alt+Enter"
"$close_window" "$wid"
wait_gone "$game_pid"
launch --scale 1
wait_geometry 953x390 "with --scale 1"
"$close_window" "$wid"
wait_gone "$game_pid"
launch
wait_geometry 953x390 "--scale 1 after a restart"
"$close_window" "$wid"
wait_gone "$game_pid"
grep -q '^FullScreen=no' "$settings_file" && grep -q '^Scale=1' "$settings_file" ||
  fail "$settings_file does not hold what was last chosen"
