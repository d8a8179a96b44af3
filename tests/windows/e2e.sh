#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays tolvenar.exe under Wine on an X server and checks from outside what a
# player would see: the window opening at 1x on this screen and resizable,
# the first frame (against the frames both drivers render), the picture at
# 2x and 1x letterboxed on black when the window is resized, full screen
# by F11 and Alt+Enter, the cannon
# moving, P and the loss of the focus pausing with the cannon held still,
# M, N, - and = kept in settings.ini, Enter starting a game, the game over
# with its notice drawn in the window, legible in a Wine prefix without font
# replacements, a key released under it, its OK button clicked at 2x, and the high
# score in %APPDATA%\Tolvenar when alt+F4 closes the window; then a second
# run opening at the size the first one left, with a damaged BGM.mid
# refused in one line, in a game recorded with --record that the Linux
# driver plays back to the same digest and --replay shows to its end; and
# the texts in English by --lang, with F1's help, on a system without XInput,
# and TOLVENAR_STATS's figures at exit.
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

# ---- the window: 1x (953 x 390) is the largest multiple that fits 85 % of
# this screen; it can be resized (Wine gives an X window manager no minimum
# size for a resizable window: the frame's own minimum is Windows') ----
step "window"
geometry=$(xdotool getwindowgeometry "$wid" | awk '/Geometry/ { print $2 }')
[ "$geometry" = "953x390" ] || fail "the window's client area is $geometry, not 953x390"
hints=$(xprop -id "$wid" WM_NORMAL_HINTS _MOTIF_WM_HINTS)
echo "$hints" | grep -q "maximum size: 953 by 390" && fail "the window cannot be made larger"
functions=$(echo "$hints" | sed -n 's/^_MOTIF_WM_HINTS.* = [^,]*, \(0x[0-9a-f]*\),.*/\1/p')
[ -n "$functions" ] && [ $((functions & 0x02)) -ne 0 ] ||
  fail "the frame should allow resizing (Motif functions '$functions')"
settings_file="$score_dir/settings.ini"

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

# ---- resized: the largest whole multiple that fits, centred on black,
# each game pixel a square of the screen's (the 2x picture, halved by taking
# every other pixel, is the 1x frame, and doubled again is itself) ----
step "resize and letterboxing"
xdotool windowmove "$wid" 0 0
xdotool windowsize "$wid" 1960 820
wait_geometry 1960x820 "resized to 1960x820"
/usr/bin/convert "$work/ref_start.png" -sample 200% "$work/ref_start_2x.png"
wait_match 10 "$work/big.png" "$work/ref_start_2x.png" 1906x780+27+20 ||
  fail "at 2x the picture differs from the start frame doubled in $(differing "$work/big.png[1906x780+27+20]" "$work/ref_start_2x.png") pixels (see $work)"
/usr/bin/convert "$work/big.png" -fill black -draw 'rectangle 27,20 1932,799' -format '%[fx:maxima]' info: >"$work/bars.txt"
[ "$(cat "$work/bars.txt")" = "0" ] || fail "the bars around the 2x picture are not black"
xdotool windowsize "$wid" 1000 500
wait_geometry 1000x500 "resized to 1000x500"
wait_match 10 "$work/letterboxed.png" "$work/ref_start.png" 953x390+23+55 ||
  fail "at 1000x500 the 1x picture is not centred at (23, 55)"
/usr/bin/convert "$work/letterboxed.png" -crop 1000x55+0+0 +repage -format '%[fx:maxima]' info: >"$work/bars.txt"
[ "$(cat "$work/bars.txt")" = "0" ] || fail "the bar above the 1x picture is not black"
xdotool windowsize "$wid" 953 390
wait_geometry 953x390 "back to 953x390"
wait_match 10 "$work/start.png" "$work/ref_start.png" || fail "back at 953x390 the start frame is not shown whole"

# Full screen: a borderless window over the whole 2048 x 1024 screen, the
# picture at 2x in the middle; F11 and Alt+Enter both switch, and back.
step "full screen"
focus
xdotool key F11
wait_geometry 2048x1024 "after F11"
wait_match 10 "$work/full.png" "$work/ref_start_2x.png" 1906x780+71+122 || fail "in full screen the picture is not at 2x in the middle"
xdotool key alt+Return
wait_geometry 953x390 "after Alt+Enter"
xdotool key alt+Return
wait_geometry 2048x1024 "after Alt+Enter again"
xdotool key F11
wait_geometry 953x390 "after F11 again"
wait_match 10 "$work/start.png" "$work/ref_start.png" || fail "out of full screen the start frame is not shown whole"

step "holding Right"
focus
xdotool keydown Right
sleep 1
xdotool keyup Right
# Nothing else moves before Enter: two shots alike in a row show the cannon
# at rest, the release handled (under load Wine may hand it over late, and
# the picture resumed from the pause below must be this one).
shoot "$work/moved.png"
at_rest() {
  cp "$work/moved.png" "$work/moved_before.png"
  shoot "$work/moved.png" && same "$work/moved_before.png" "$work/moved.png"
}
wait_for 10 at_rest || fail "the cannon did not come to rest after Right was released"
[ "$(differing "$work/start.png" "$work/moved.png" 953x220+0+0)" = "0" ] || fail "holding Right changed the picture above the cannon"
left_part=$(differing "$work/start.png" "$work/moved.png" 80x80+400+220)
right_part=$(differing "$work/start.png" "$work/moved.png" 400x80+500+220)
[ "$left_part" -ge 20 ] || fail "the cannon did not leave its place when Right was held ($left_part pixels changed)"
[ "$right_part" -ge 20 ] || fail "the cannon did not appear further right ($right_part pixels changed)"

# The game's own pause, as in every front end: the band over the frame, and
# the cannon stays put with Right held.
step "P pauses"
xdotool key p
wait_shot 10 "$work/paused.png" differ_by 1000 "$work/moved.png" "$work/paused.png" 953x88+0+124 ||
  fail "no pause band after P ($(differing "$work/moved.png" "$work/paused.png" 953x88+0+124) pixels changed)"
xdotool keydown Right
sleep 0.5
xdotool keyup Right
shoot "$work/paused_right.png"
[ "$(differing "$work/paused.png" "$work/paused_right.png")" = "0" ] || fail "the cannon moved while paused"
xdotool key p
wait_match 10 "$work/resumed.png" "$work/moved.png" ||
  fail "P again does not take the band away ($(differing "$work/resumed.png" "$work/moved.png") pixels differ)"

# The sound keys: kept in settings.ini within a second, with no sound
# device here (the choice is the player's, for the next run too).
step "M, N, - and ="
xdotool key m n minus minus equal
settings_say() { tr -d '\r' <"$settings_file" 2>/dev/null | grep -qx "$1"; }
sound_kept() { settings_say Music=off && settings_say Effects=off && settings_say Volume=9; }
wait_for 10 sound_kept || fail "M, N, -, -, = were not kept: $(cat -A "$settings_file" 2>&1)"

step "Enter"
xdotool key Return
# (Right of the prompt stands "Life: 1", the lives the switch gave.)
wait_match 10 "$work/started.png" "$work/ref_started.png" 560x40+240+50 ||
  fail "after Enter the prompt area differs from a started game in $(differing "$work/started.png" "$work/ref_started.png" 560x40+240+50) pixels"

# The focus lost (to the root window: no window manager here) pauses a
# running game too, with Right held as it went; the band stays when the
# focus comes back, and P carries on.
step "focus loss pauses"
xdotool keydown Right
sleep 0.3
xdotool windowfocus "$(xwininfo -root | awk '/Window id/ { print $4 }')"
xdotool keyup Right
wait_shot 10 "$work/unfocused.png" differ_by 1000 "$work/started.png" "$work/unfocused.png" 953x88+0+124 ||
  fail "losing the focus did not pause the game"
sleep 0.5
shoot "$work/unfocused_later.png"
[ "$(differing "$work/unfocused.png" "$work/unfocused_later.png")" = "0" ] || fail "the game went on without the focus"
# (Wine without a window manager makes the window active again on a click,
# not on the X focus alone, and a key that comes before that is lost: P is
# pressed again only while the band stays, so it never pauses anew.)
focus
band_gone() {
  xdotool mousemove --window "$wid" 10 10 click 1
  sleep 0.3
  xdotool key p
  wait_shot 2 "$work/refocused.png" differ_by 1000 "$work/unfocused.png" "$work/refocused.png" 953x88+0+124
}
wait_for 15 band_gone || fail "P after the focus came back did not take the band away"

# ---- the game over: Up is held when the notice opens and released under
# it; the release must reach the game, or the barrel climbs on after a
# restart. The notice is drawn into the picture with the game's own font:
# its text "패배했습니다." must be legible in this prefix, which has no font
# replacements (a system dialog shows it as empty boxes) ----
step "game over"
xdotool keydown Up
# (The box's upper part: sky and buildings in the game-over frame, clear of
# the cannon and the vehicles.)
box_area=300x100+326+115
notice_open() { differ_by 10000 "$work/ref_over.png" "$1" "$box_area"; }
wait_shot 60 "$work/notice.png" notice_open "$work/notice.png" || fail "no notice appeared at the game over"
sleep 0.3
xdotool keyup Up
shoot "$work/notice.png"
same "$work/notice.png" "$work/ref_over.png" 953x45+0+45 ||
  fail "around the notice, the lives and the restart prompt differ from the game-over frame in $(differing "$work/notice.png" "$work/ref_over.png" 953x45+0+45) pixels"
grep -q 'Score=4321' "$score_file" || fail "the game over did not save the high score: $(cat -A "$score_file")"
# The text's row: the box is centred, 158 pixels high; its text 56 below its top.
/usr/bin/convert "$work/notice.png" -crop 272x30+340+172 +repage "pgm:$work/notice_text.pgm"
cells=$(python3 "$(dirname "$0")/glyph_cells.py" "$work/notice_text.pgm" 7) ||
  fail "the notice's text is not legible: $cells (see $work/notice.png)"
echo "notice text: $cells"
# The check itself: two empty boxes are refused.
printf 'P5\n40 20\n255\n' >"$work/boxes.pgm"
for y in $(seq 0 19); do for x in $(seq 0 39); do
  c=$((x % 20))
  if { [ "$c" -ge 2 ] && [ "$c" -le 15 ] && { [ "$y" -le 3 ] && [ "$y" -ge 2 ] || [ "$y" -ge 16 ] && [ "$y" -le 17 ]; }; } ||
     { [ "$y" -ge 2 ] && [ "$y" -le 17 ] && { [ "$c" = 2 ] || [ "$c" = 3 ] || [ "$c" = 14 ] || [ "$c" = 15 ]; }; }; then
    printf '\x00'
  else printf '\xff'; fi
done; done >>"$work/boxes.pgm"
python3 "$(dirname "$0")/glyph_cells.py" "$work/boxes.pgm" 2 >/dev/null && fail "the legibility check takes empty boxes for text"

step "Enter closes the notice"
xdotool key Return
wait_match 10 "$work/over.png" "$work/ref_over.png" "$box_area" || fail "Enter did not close the notice"
xdotool key Return
wait_match 15 "$work/restarted.png" "$work/ref_started.png" 560x40+240+50 || fail "Enter did not start a new game"
sleep 0.5  # a held Up would raise the barrel by 30 degrees in this time
shoot "$work/restarted.png"
angle=$(differing "$work/restarted.png" "$work/ref_started.png" 153x30+800+10)
[ "$angle" = "0" ] || fail "after the restart the angle is not 30: Up, released under the notice, stayed held"

# The next game over's notice closes with a click on OK, in the window at
# 2x: the click is mapped back onto the picture (OK is centred, 96 x 36, 20
# pixels under the text: at (476, 240) of the picture, (979, 500) of the
# window).
step "OK clicked at 2x"
wait_shot 60 "$work/notice2.png" notice_open "$work/notice2.png" || fail "no notice at the second game over"
xdotool windowsize "$wid" 1960 820
wait_geometry 1960x820 "resized to 1960x820"
xdotool mousemove --window "$wid" 979 500 click 1
xdotool windowsize "$wid" 953 390
wait_geometry 953x390 "back to 953x390"
wait_match 10 "$work/over2.png" "$work/ref_over.png" "$box_area" || fail "a click on OK at 2x did not close the notice"

# The size the player leaves is the next run's.
xdotool windowsize "$wid" 1000 500
wait_geometry 1000x500 "resized to 1000x500"
kept_size() { settings_say Width=1000 && settings_say Height=500; }
wait_for 10 kept_size || fail "the window's size was not kept: $(cat -A "$settings_file" 2>&1)"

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

# ---- the second run: the settings kept (the size, the music off, which M
# turns on again); a damaged BGM.mid in the current folder is refused in one
# line; the game is recorded, and the recording plays back on Linux ----
step "settings kept, damaged music, a recorded game"
head -c 100 "$(dirname "$program")/BGM.mid" >"$work/run/BGM.mid"
: >"$err_file"
(cd "$work/run" && exec wine "$work/bin/tolvenar.exe" --record "$(win_path "$work/game.replay")" 2>"$err_file") &
game_pid=$!
e2e_track "$game_pid"
find_window 60 --name '^Tolvenar$' || fail "with a damaged BGM.mid no window appeared"
[ "$(grep -c 'BGM.mid is not a playable MIDI file' "$err_file")" = "1" ] ||
  fail "a damaged BGM.mid was not refused in one line"
[ "$(geometry)" = "1000x500" ] || fail "the window opened at $(geometry), not at the 1000x500 the last run left"
focus
xdotool key m
wait_for 10 settings_say Music=on || fail "M did not turn the music on again: $(cat -A "$settings_file")"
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

# ---- watching it: F plays it four times as fast; at its end the title says
# so and closing exits with 0, the game having gone as recorded ----
step "--replay"
: >"$err_file"
(cd "$work/run" && exec wine "$work/bin/tolvenar.exe" --replay "$(win_path "$work/game.replay")" 2>"$err_file") &
game_pid=$!
e2e_track "$game_pid"
find_window 60 --name '^Tolvenar: replay' || fail "--replay opened no window titled 'Tolvenar: replay'"
focus
xdotool key f
find_window 30 --name '^Tolvenar: replay ended$' || fail "the replay did not reach its end"
grep -q "tolvenar: the replay matches" "$err_file" || fail "nothing said that the replay went as recorded"
xdotool key --window "$wid" alt+F4
wait_gone "$game_pid"
[ "$exit_code" = "0" ] || fail "a replay that went as recorded ended with $exit_code"
printf 'not a recording\n' >"$work/bad.replay"
exit_code=0
wine "$work/bin/tolvenar.exe" --replay "$(win_path "$work/bad.replay")" 2>"$err_file" || exit_code=$?
[ "$exit_code" = "2" ] && [ "$(grep -vc "$err_noise" "$err_file")" = "1" ] ||
  fail "a bad recording was not refused in one line with exit code 2 (exit code $exit_code)"

# ---- English by --lang: the start screen and F1's help exactly as the
# Windows driver draws them (its prompt differing from the Korean one), and
# F1 again takes the help away ----
step "--lang en, F1"
for lang in ko en; do
  headless_picture "$headless_exe" "$work/ref_$lang.png" "$work/ref-data" "$lang" "tick 2"
done
headless_picture "$headless_exe" "$work/ref_help_en.png" "$work/ref-data" en "tick 2" "tap 112"
differ_by 200 "$work/ref_ko.png" "$work/ref_en.png" 953x30+0+60 || fail "the English start prompt is not drawn"
: >"$err_file"
# (Run without XInput, as on a system that lacks it: the game plays on
# without pads.)
(cd "$work/run" && WINEDLLOVERRIDES="$WINEDLLOVERRIDES;xinput1_4,xinput1_3,xinput9_1_0=" TOLVENAR_STATS=1 \
  exec wine "$work/bin/tolvenar.exe" --lang en 2>"$err_file") &
game_pid=$!
e2e_track "$game_pid"
find_window 60 --name '^Tolvenar$' || fail "with --lang en no window appeared"
xdotool windowsize "$wid" 953 390
wait_geometry 953x390 "back to 953x390"
wait_match 10 "$work/start_en.png" "$work/ref_en.png" ||
  fail "the start screen is not the English one ($(differing "$work/start_en.png" "$work/ref_en.png") pixels differ)"
focus
xdotool key F1
wait_match 10 "$work/help_en.png" "$work/ref_help_en.png" ||
  fail "F1 did not show the help ($(differing "$work/help_en.png" "$work/ref_help_en.png") pixels differ)"
xdotool key F1
wait_match 10 "$work/back_en.png" "$work/ref_en.png" || fail "F1 again did not take the help away"
xdotool key alt+F4
wait_gone "$game_pid"
# TOLVENAR_STATS: the desktop's line, which the benchmarks read.
grep -Eq '^tolvenar: [1-9][0-9]* ticks and [1-9][0-9]* frames, .* \([0-9.]+ ticks/s\); first frame [0-9.]+ ms after start' \
  "$err_file" || fail "TOLVENAR_STATS=1 printed no ticks, frames and first frame"

echo "Windows end-to-end: all checks passed"
