#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays tolvenar.exe under Wine on an X server and checks from outside what a
# player would see: the window and its fixed 953 x 390 client area, the
# first frame (against the frames both drivers render), the cannon moving,
# Enter starting a game, the game over with its box "알림" (reached quickly
# with --debug-lives 1) and a key released inside it, and the high score
# in %APPDATA%\Tolvenar when alt+F4 closes the window; then a damaged
# BGM.mid is refused in one line, in a game recorded with --record that the
# Linux driver plays back to the same digest.
#
# usage: e2e.sh TOLVENAR_EXE WINDOWS_HEADLESS LINUX_HEADLESS WORK_DIR
# (WINEPREFIX and DISPLAY, an Xvfb server without a window manager, set up
# by run.sh)
set -euo pipefail
# shellcheck source=../lib/e2e.sh
. "$(dirname "$0")/../lib/e2e.sh"

program=$1
headless_exe=$2
headless_linux=$3
e2e_setup windows-e2e "$4"
err_file="$work/game.err"
err_noise='^ALSA lib'
game_pid=""

# Wine without a window manager may hold the program for two seconds when a
# box closes, so the screen is waited for, never slept on.

# ---- the player's data: a best score written by hand, with a section of
# the player's own; the leading zero shows whether the game rewrote it ----
appdata_win=$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
appdata=$(winepath -u "$appdata_win" 2>/dev/null)
[ -d "$appdata" ] || fail "the prefix has no %APPDATA% folder ($appdata_win)"
score_dir="$appdata/Tolvenar"
score_file="$score_dir/HighScore.ini"
rm -rf "$score_dir"
mkdir -p "$score_dir"
seeded='[Window]\r\nx=10\r\n[HighScore]\r\nScore=04321\r\n'
printf '%b' "$seeded" >"$score_file"

# ---- reference frames: the Windows driver draws its text with the same
# GDI glyphs as the program; the Linux driver's scene and sprites match ----
mkdir -p "$work/ref-data"
cp "$score_file" "$work/ref-data/"
reference() {  # reference NAME SCRIPT-LINES...
  local name=$1
  shift
  headless_frame "$headless_exe" "$work/ref_$name.png" "$work/ref-data" "$@"
  headless_frame "$headless_linux" "$work/linux_$name.png" "$work/ref-data" "$@"
}
reference start "tick 2"
reference started "tap enter" "tick 2"
# The game-over frame: the last life lost, the restart prompt written.
reference over "tap enter" "set life 1" "enemy 0 x=930 y=269 type=1 speed=1 fromLeft=1 active=1" "tick"

# The program alone in a folder, run from another: no music to be found.
mkdir -p "$work/bin" "$work/run"
cp "$program" "$work/bin/tolvenar.exe"
(cd "$work/run" && exec wine "$work/bin/tolvenar.exe" --debug-lives 1 2>"$err_file") &
game_pid=$!
e2e_track "$game_pid"
find_window 60 --name '^Tolvenar$' || fail "no window named Tolvenar appeared"

# ---- the window ----
step "window"
geometry=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { print $2 }')
[ "$geometry" = "953x390" ] || fail "the window's client area is $geometry, not 953x390"
hints=$(xprop -id "$wid" WM_NORMAL_HINTS _MOTIF_WM_HINTS)
echo "$hints" | grep -q "minimum size: 953 by 390" || fail "the window can be made smaller"
echo "$hints" | grep -q "maximum size: 953 by 390" || fail "the window can be made larger"
functions=$(echo "$hints" | sed -n 's/^_MOTIF_WM_HINTS.* = [^,]*, \(0x[0-9a-f]*\),.*/\1/p')
[ -n "$functions" ] && [ $((functions & 0x12)) -eq 0 ] && [ $((functions & 0x08)) -ne 0 ] ||
  fail "the frame should allow minimising and neither resizing nor maximising (Motif functions '$functions')"

step "start screen"
wait_match 10 "$work/start.png" "$work/ref_start.png" ||
  fail "the start screen differs from tolvenar-headless.exe's frame in $(differing "$work/start.png" "$work/ref_start.png") pixels (see $work)"
# Below the text rows the scene is drawn by the same code on both systems.
scene=$(differing "$work/start.png" "$work/linux_start.png" 953x300+0+90)
[ "$scene" = "0" ] || fail "the scene differs from the Linux driver's in $scene pixels"
# The start prompt, in black at (250, 60); the high score as stored.
dark=$(dark_pixels "$work/start.png" 400x30+250+60)
[ "$dark" -ge 100 ] || fail "no start prompt at (250, 60): $dark dark pixels"
grep -q "no music" "$err_file" || fail "nothing said that there is no music"

step "holding Right"
focus
xdotool keydown Right
sleep 1
xdotool keyup Right
sleep 0.3
shoot "$work/moved.png"
[ "$(differing "$work/start.png" "$work/moved.png" 953x220+0+0)" = "0" ] || fail "holding Right changed the picture above the cannon"
left_part=$(differing "$work/start.png" "$work/moved.png" 80x80+400+220)
right_part=$(differing "$work/start.png" "$work/moved.png" 400x80+500+220)
[ "$left_part" -ge 20 ] || fail "the cannon did not leave its place when Right was held ($left_part pixels changed)"
[ "$right_part" -ge 20 ] || fail "the cannon did not appear further right ($right_part pixels changed)"

# The game's own pause, as in every front end: the band over the frame, and
# the cannon stays put with Right held.
step "P pauses"
xdotool key p
sleep 0.5
shoot "$work/paused.png"
band=$(differing "$work/moved.png" "$work/paused.png" 953x88+0+124)
[ "$band" -ge 1000 ] || fail "no pause band after P ($band pixels changed)"
xdotool keydown Right
sleep 0.5
xdotool keyup Right
shoot "$work/paused_right.png"
[ "$(differing "$work/paused.png" "$work/paused_right.png")" = "0" ] || fail "the cannon moved while paused"
xdotool key p
wait_match 10 "$work/resumed.png" "$work/moved.png" ||
  fail "P again does not take the band away ($(differing "$work/resumed.png" "$work/moved.png") pixels differ)"

step "Enter"
xdotool key Return
# (Right of the prompt stands "Life: 1", the lives the switch gave.)
wait_match 10 "$work/started.png" "$work/ref_started.png" 560x40+240+50 ||
  fail "after Enter the prompt area differs from a started game in $(differing "$work/started.png" "$work/ref_started.png" 560x40+240+50) pixels"

# ---- the game over: Up is held when the box opens and released inside it;
# the release must reach the game, or the barrel climbs on after a restart ----
step "game over"
xdotool keydown Up
main=$wid
find_window 60 --name '^알림$' || fail "no box named 알림 opened at the game over"
wid=$main
sleep 0.3
xdotool keyup Up
import -window root "png24:$work/notice_screen.png"
wait_match 10 "$work/over.png" "$work/ref_over.png" 953x45+0+45 ||
  fail "behind the box, the lives and the restart prompt differ from the game-over frame in $(differing "$work/over.png" "$work/ref_over.png" 953x45+0+45) pixels"
grep -q 'Score=4321' "$score_file" || fail "the game over did not save the high score: $(cat -A "$score_file")"

step "Enter closes the box"
xdotool key Return
box_closed() { ! xdotool search --onlyvisible --name '^알림$' >/dev/null 2>&1; }
wait_for 10 box_closed || fail "Enter did not close the box"
focus
xdotool key Return
wait_match 15 "$work/restarted.png" "$work/ref_started.png" 560x40+240+50 || fail "Enter did not start a new game"
sleep 0.5  # a held Up would raise the barrel by 30 degrees in this time
shoot "$work/restarted.png"
angle=$(differing "$work/restarted.png" "$work/ref_started.png" 153x30+800+10)
[ "$angle" = "0" ] || fail "after the restart the angle is not 30: Up, released inside the box, stayed held"

# ---- alt+F4: the window closes, the program ends with 0 and the score is
# written again (the file as the player had it, the zero gone) ----
step "alt+F4"
printf '%b' "$seeded" >"$score_file"
focus
xdotool key alt+F4
wait_for 10 ended "$game_pid" || fail "alt+F4 did not end the program"
wait_gone "$game_pid"
[ "$exit_code" = "0" ] || fail "alt+F4 ended the program with $exit_code"
expected='[Window]\r\nx=10\r\n[HighScore]\r\nScore=4321\r\n'
[ "$(od -An -c "$score_file")" = "$(printf '%b' "$expected" | od -An -c)" ] ||
  fail "after alt+F4 $score_file holds $(cat -A "$score_file")"

# ---- a damaged BGM.mid in the current folder is refused in one line; the
# game is recorded, and the recording plays back on Linux ----
step "damaged music, a recorded game"
head -c 100 "$(dirname "$program")/BGM.mid" >"$work/run/BGM.mid"
: >"$err_file"
(cd "$work/run" && exec wine "$work/bin/tolvenar.exe" --record "$(win_path "$work/game.replay")" 2>"$err_file") &
game_pid=$!
e2e_track "$game_pid"
find_window 60 --name '^Tolvenar$' || fail "with a damaged BGM.mid no window appeared"
[ "$(grep -c 'BGM.mid is not a playable MIDI file' "$err_file")" = "1" ] ||
  fail "a damaged BGM.mid was not refused in one line"
focus
xdotool key Return
xdotool keydown Left
sleep 0.5
xdotool keyup Left
xdotool key space
sleep 0.5
xdotool key alt+F4
wait_for 10 ended "$game_pid" || true
exit_code=0
wait "$game_pid" || exit_code=$?
unset "e2e_tracked[$game_pid]"
[ "$exit_code" = "0" ] || fail "with a damaged BGM.mid the program ended with $exit_code"
recording_has "$work/game.replay" "down enter" "up left" "down space"
"$headless_linux" --replay "$work/game.replay" || fail "the recording made on Windows does not play back on Linux"

echo "Windows end-to-end: all checks passed"
