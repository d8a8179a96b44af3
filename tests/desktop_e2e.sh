#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays the real desktop program under Xvfb and checks from outside what a
# player would see and hear: the window and its icon, the first frame
# (against the frame the headless driver renders for the same state), the
# cannon moving, the prompt going at Enter, pausing (by P and by losing the
# focus), the firing sound, muting the music, the high score written when the
# window is closed or the program is told to stop, that a damaged BGM.mid or
# a stuck sound system never keeps it from stopping, and a score reached in
# play surviving SIGKILL, a force-closed window and the X server's death;
# then, on a 2560 x 1440 screen with a window manager, the window at 2x, full
# screen letterboxed, and the settings kept across a restart. KEEP_E2E=1
# keeps the screenshots.
#
# usage: desktop_e2e.sh TOLVENAR TOLVENAR_HEADLESS CLOSE_WINDOW_HELPER STUCK_AUDIO_LIBRARY BGM.MID
set -euo pipefail
# shellcheck source=lib/xvfb.sh
. "$(dirname "$0")/lib/xvfb.sh"

program=$1
headless=$2
close_window=$3
stuck_audio=$(realpath "$4")
music_file=$5

work=$(mktemp -d /tmp/tolvenar-e2e.XXXXXX)
xvfb_pid=""
big_xvfb_pid=""
wm_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$big_xvfb_pid" ] && kill "$big_xvfb_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ "${KEEP_E2E:-}" = "" ]; then rm -rf "$work"; else echo "kept $work"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$work/game.err" ]; then
    echo "--- the program's standard error:" >&2
    grep -v '^CRITICAL' "$work/game.err" | head -c 4000 >&2 || true
  fi
  exit 1
}
step() { echo "== $*"; }


# ---- command line and the missing display, no window needed ----
step "command line"
"$program" --help >"$work/help.txt"
grep -q '^usage: tolvenar' "$work/help.txt" || fail "--help prints no usage"
for word in --scale --fullscreen --no-music --no-sound --version F11 Alt+Enter Pause gamepad settings.ini; do
  grep -q -- "$word" "$work/help.txt" || fail "--help does not mention $word"
done
"$program" --version | grep -q '^tolvenar [0-9]' || fail "--version prints no version"
for args in "--bogus" "--scale 0"; do
  rc=0
  # shellcheck disable=SC2086
  "$program" $args 2>"$work/arg.err" >/dev/null || rc=$?
  [ "$rc" -eq 2 ] || fail "'$args' exits with $rc, not 2"
  grep -q -- "${args% *}" "$work/arg.err" || fail "'$args' is not named on standard error"
done

step "no display"
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$program" 2>"$work/nodisplay.err" || rc=$?
[ "$rc" -ne 0 ] || fail "without a display the program exits with 0"
grep -q "xvfb-run" "$work/nodisplay.err" || fail "without a display the message does not say what to do"

# ---- the X server ----
step "starting Xvfb"
start_xvfb 1280x800 xvfb || fail "Xvfb did not start"
xvfb_pid=$xvfb_started_pid
export SDL_VIDEODRIVER=x11  # never SDL's invisible fallback
export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$work/audio.raw"
export XDG_DATA_HOME="$work/data"
export XDG_CONFIG_HOME="$work/config"
settings_file="$XDG_CONFIG_HOME/tolvenar/settings.ini"
unset TOLVENAR_STATS

# A copy of the program in a folder of its own, run from another, so that no
# music is found and the sound track holds only the effects.
mkdir -p "$work/bin" "$work/run" "$work/data"
cp "$program" "$work/bin/tolvenar"

# The headless driver renders the reference frames.
reference() {  # reference OUT.png SCRIPT-LINES...
  local out=$1
  shift
  printf '%s\n' "$@" "frame $out" | "$headless" --seed 1 --data-dir "$work/headless-data" >/dev/null 2>&1 ||
    fail "the headless driver could not render $out"
}
reference "$work/ref_start.png" "tick 2"
reference "$work/ref_started.png" "tap enter" "tick 2"

launch() {  # launch [ARGS...]
  (cd "$work/run" && exec "$work/bin/tolvenar" "$@" 2>>"$work/game.err") &
  game_pid=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tolvenar$' | head -n1) || true
  [ -n "$wid" ] || fail "no window named Tolvenar appeared"
}

# Waits up to 10 s for the program to end; its exit code goes to $exit_code.
wait_exit() {
  for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "the program did not end"
  exit_code=0
  wait "$game_pid" || exit_code=$?
  game_pid=""
}

rms() {  # rms FILE OFFSET BYTES: RMS amplitude (0..1) of a stretch of the raw track
  tail -c +"$(($2 + 1))" "$1" | head -c "$3" >"$work/stretch.raw"
  sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/stretch.raw" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'
}

track_end() { echo $(($(stat -c %s "$work/audio.raw") / 4 * 4)); }

# RMS of the next SECONDS of the track, once written.
rms_ahead() {  # rms_ahead SECONDS
  local from bytes
  from=$(track_end)
  bytes=$(awk -v s="$1" 'BEGIN { printf "%d", s * 44100 * 4 }')
  for _ in $(seq 100); do
    [ "$(stat -c %s "$work/audio.raw")" -ge $((from + bytes)) ] && break
    sleep 0.1
  done
  rms "$work/audio.raw" "$from" "$bytes"
}

geometry() { xdotool getwindowgeometry "$wid" | awk '/Geometry/ { print $2 }'; }

# Waits up to 5 s for the window's client area to become SIZE.
wait_geometry() {  # wait_geometry SIZE WHAT
  local now=""
  for _ in $(seq 50); do
    now=$(geometry)
    [ "$now" = "$1" ] && return 0
    sleep 0.1
  done
  fail "$2: the window is $now, not $1"
}

# ---- the window and its first frame ----
step "window"
launch
# 2x would take nearly all of a 1280-pixel screen: 1x.
[ "$(geometry)" = "953x390" ] || fail "the window's client area is $(geometry), not 953x390"
hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
echo "$hints" | grep -q "minimum size: 953 by 390" || fail "the window can be made smaller than the game"
echo "$hints" | grep -q "maximum size" && fail "the window cannot be resized"
# (Through a file: grep -q stopping early would break xprop's long output.)
xprop -id "$wid" _NET_WM_ICON >"$work/icon.txt"
grep -q "Icon (64 x 64)" "$work/icon.txt" || fail "the window has no 64 x 64 icon"

step "start screen"
diff_start=""
for _ in $(seq 30); do
  shoot "$work/start.png"
  diff_start=$(differing "$work/start.png" "$work/ref_start.png")
  [ "$diff_start" = "0" ] && break
  sleep 0.2
done
[ "$diff_start" = "0" ] || fail "the start screen differs from the headless frame in $diff_start pixels (see $work)"
colours=$(/usr/bin/convert "$work/start.png" -format '%k' info:)
[ "$colours" -ge 2 ] || fail "the start screen is one flat colour"
# The start prompt is written in black at (250, 60).
dark=$(/usr/bin/convert "$work/start.png" -crop 400x30+250+60 +repage -threshold 30% -negate -format '%[fx:round(mean*w*h)]' info:)
[ "$dark" -ge 100 ] || fail "no start prompt at (250, 60): $dark dark pixels"

# ---- holding Right moves the cannon ----
step "holding Right"
xdotool windowfocus --sync "$wid"
xdotool keydown Right
sleep 1
xdotool keyup Right
sleep 0.3
shoot "$work/moved.png"
# The cannon stands at y 269..299; everything above and below stays put.
[ "$(differing "$work/start.png" "$work/moved.png" 953x220+0+0)" = "0" ] || fail "holding Right changed the picture above the cannon"
[ "$(differing "$work/start.png" "$work/moved.png" 953x90+0+300)" = "0" ] || fail "holding Right changed the ground"
left_part=$(differing "$work/start.png" "$work/moved.png" 80x80+400+220)
right_part=$(differing "$work/start.png" "$work/moved.png" 400x80+500+220)
[ "$left_part" -ge 20 ] || fail "the cannon did not leave its place when Right was held ($left_part pixels changed)"
[ "$right_part" -ge 20 ] || fail "the cannon did not appear further right ($right_part pixels changed)"

# ---- Enter starts a game: the prompt goes ----
step "Enter"
xdotool key Return
sleep 0.3
shoot "$work/started.png"
prompt_diff=$(differing "$work/started.png" "$work/ref_started.png" 953x40+0+50)
[ "$prompt_diff" = "0" ] || fail "after Enter the prompt area differs from a started game in $prompt_diff pixels"
[ "$(differing "$work/start.png" "$work/started.png" 953x40+0+50)" -ge 100 ] || fail "Enter did not take the prompt away"

# ---- P pauses: the band shows, nothing moves, releases still arrive ----
step "pause"
band=953x88+0+124
xdotool key p
sleep 0.3
shoot "$work/paused.png"
[ "$(differing "$work/started.png" "$work/paused.png" "$band")" -ge 1000 ] || fail "P did not show the pause band"
dark=$(/usr/bin/convert "$work/paused.png" -crop 953x60+0+136 +repage -threshold 30% -negate -format '%[fx:round(mean*w*h)]' info:)
[ "$dark" -ge 200 ] || fail "the pause band has no text ($dark dark pixels)"
xdotool keydown Right
sleep 1
xdotool keyup Right
sleep 0.3
shoot "$work/paused_right.png"
[ "$(differing "$work/paused.png" "$work/paused_right.png")" = "0" ] || fail "the picture changed while paused and Right was held"
xdotool key p
sleep 0.3
shoot "$work/resumed.png"
[ "$(differing "$work/paused.png" "$work/resumed.png" "$band")" -ge 1000 ] || fail "P did not take the pause band away"
# Around the cannon, clear of the first vehicles coming in from the edges.
cannon=400x80+300+220
[ "$(differing "$work/paused.png" "$work/resumed.png" "$cannon")" = "0" ] || fail "the cannon moved on resuming: Right stuck down"
xdotool keydown Right
sleep 0.5
xdotool keyup Right
sleep 0.3
shoot "$work/moved_again.png"
[ "$(differing "$work/resumed.png" "$work/moved_again.png" "$cannon")" -ge 20 ] || fail "Right does not move the cannon after resuming"

step "losing the focus pauses"
xdotool windowfocus "$(xwininfo -root | awk '/Window id/ { print $4 }')"
sleep 0.3
shoot "$work/unfocused.png"
[ "$(differing "$work/paused.png" "$work/unfocused.png" "$band")" = "0" ] || fail "losing the focus did not pause the game"
xdotool windowfocus --sync "$wid"
xdotool key p
sleep 0.3

# ---- Space fires, and the firing is heard ----
step "Space"
before=$(stat -c %s "$work/audio.raw")
before=$((before / 4 * 4))
[ "$before" -ge 44100 ] || fail "the sound track is not being written ($before bytes)"
grep -q "no music" "$work/game.err" || fail "music was found although none should be (see the program's messages)"
cmp -s -n "$before" "$work/audio.raw" /dev/zero || fail "the sound track is not silent before the shot"
xdotool key space
second=$((44100 * 4))
for _ in $(seq 50); do
  [ "$(stat -c %s "$work/audio.raw")" -ge $((before + second)) ] && break
  sleep 0.1
done
level=$(rms "$work/audio.raw" "$before" "$second")
awk -v r="$level" 'BEGIN { exit !(r > 0.01) }' || fail "the second after Space is silent (RMS $level)"
echo "RMS of the second after the shot: $level"

# ---- closing the window saves the high score ----
step "closing the window"
score_file="$XDG_DATA_HOME/tolvenar/HighScore.ini"
rm -f "$score_file"
"$close_window" "$wid"
wait_exit
[ "$exit_code" = "0" ] || fail "closing the window ended the program with $exit_code"
grep -q '^\[HighScore\]' "$score_file" 2>/dev/null || fail "closing the window did not write $score_file"
grep -q '^Score=' "$score_file" || fail "$score_file holds no score"

step "SIGTERM"
rm -f "$score_file"
launch
kill -TERM "$game_pid"
wait_exit
[ "$exit_code" = "0" ] || fail "SIGTERM ended the program with $exit_code"
[ -f "$score_file" ] || fail "SIGTERM did not save the high score"

# A damaged file in the current folder once spun the audio thread, flooded
# standard error and kept SIGTERM from ending the program.
step "a damaged BGM.mid"
printf 'MThd\0\0\0\6\0\1\0\2\1\340MTrk\0\0\1\0\0\377' >"$work/run/BGM.mid"
: >"$work/game.err"
launch
sleep 1
err_size=$(stat -c %s "$work/game.err")
[ "$err_size" -lt 2000 ] || fail "with a damaged BGM.mid, standard error grew to $err_size bytes"
[ "$(grep -c 'no music: ./BGM.mid is not a playable MIDI file' "$work/game.err")" = "1" ] ||
  fail "a damaged BGM.mid was not refused in one line"
kill -TERM "$game_pid"
wait_exit
[ "$exit_code" = "0" ] || fail "with a damaged BGM.mid, SIGTERM ended the program with $exit_code"
rm "$work/run/BGM.mid"

# Our own music is streamed from its rendering beside it (the file stays
# open while it plays); a player's own BGM.mid (ours with a changed title,
# in the current folder, found first) is synthesised even with the rendering
# of ours at hand; a damaged or cut-off rendering leaves our music to the
# synthesiser.
music_dir=$(dirname "$program")
if [ -f "$music_dir/BGM.ogg" ]; then
  step "the music: ours streamed, a player's synthesised"
  mkdir -p "$work/music/ours" "$work/music/broken" "$work/music/player"
  cp "$program" "$music_dir/BGM.mid" "$music_dir/BGM.ogg" "$work/music/ours/"
  cp "$program" "$music_dir/BGM.mid" "$work/music/broken/"
  head -c 5000 /dev/urandom >"$work/music/broken/BGM.ogg"
  sed 's/Iron Wheels/Iron Wheelz/' "$music_dir/BGM.mid" >"$work/music/player/BGM.mid"
  cmp -s "$music_dir/BGM.mid" "$work/music/player/BGM.mid" && fail "the player's BGM.mid is the same as ours"
  play_music() {  # play_music NAME FOLDER-OF-PROGRAM CURRENT-FOLDER: plays 2.5 s; sets streamed
    : >"$work/music/$1.err"
    (cd "$3" && SDL_DISKAUDIOFILE="$work/music/$1.raw" exec "$2/tolvenar" 2>"$work/music/$1.err") &
    game_pid=$!
    sleep 2.5
    streamed=no
    ls -l "/proc/$game_pid/fd" 2>/dev/null | grep -q 'BGM\.ogg$' && streamed=yes
    kill -TERM "$game_pid"
    wait_exit
    grep -q "no music" "$work/music/$1.err" && fail "$1: $(grep 'no music' "$work/music/$1.err")"
    level=$(rms "$work/music/$1.raw" $((44100 * 4)) $((44100 * 4)))
    awk -v r="$level" 'BEGIN { exit !(r > 0.01) }' || fail "$1: no music heard (RMS $level)"
    echo "$1: RMS of the second second $level, rendering streamed: $streamed"
  }
  play_music ours "$work/music/ours" "$work/music/ours"
  [ "$streamed" = yes ] || fail "our own BGM.mid was not streamed from BGM.ogg"
  play_music player "$work/music/ours" "$work/music/player"
  [ "$streamed" = no ] || fail "a player's BGM.mid was not synthesised"
  play_music broken "$work/music/broken" "$work/music/broken"
  grep -q "cannot play ./BGM.ogg.*synthesising ./BGM.mid instead" "$work/music/broken.err" ||
    fail "a damaged BGM.ogg was not reported: $(cat "$work/music/broken.err")"
  # A rendering cut off after its first pages still opens as Ogg Vorbis.
  mkdir -p "$work/music/cut"
  cp "$program" "$music_dir/BGM.mid" "$work/music/cut/"
  head -c 4500 "$music_dir/BGM.ogg" >"$work/music/cut/BGM.ogg"
  play_music cut "$work/music/cut" "$work/music/cut"
  [ "$streamed" = no ] || fail "a cut-off BGM.ogg was streamed"
  grep -q "cannot play ./BGM.ogg (it is cut off .*synthesising ./BGM.mid instead" "$work/music/cut.err" ||
    fail "a cut-off BGM.ogg was not reported: $(cat "$work/music/cut.err")"
else
  echo "(no BGM.ogg beside $program: the music was not rendered, the streamed music is not checked)"
fi
# ---- M mutes the music, N the effects; both stay muted across a restart ----
step "muting the music"
cp "$music_file" "$work/bin/" || fail "no BGM.mid to play"
rm -f "$settings_file"
launch
level=0
for _ in $(seq 40); do  # the soundfont loads on a thread of its own
  level=$(rms_ahead 0.25)
  awk -v r="$level" 'BEGIN { exit !(r > 0.01) }' && break
done
awk -v r="$level" 'BEGIN { exit !(r > 0.01) }' || fail "the music never played (RMS $level)"
xdotool windowfocus --sync "$wid"
xdotool key m
sleep 0.3
level=$(rms_ahead 1)
awk -v r="$level" 'BEGIN { exit !(r < 0.0005) }' || fail "M did not mute the music (RMS $level)"
xdotool key space
level=$(rms_ahead 1)
awk -v r="$level" 'BEGIN { exit !(r > 0.01) }' || fail "with the music muted the shot is silent (RMS $level)"
echo "RMS of the shot with the music muted: $level"
xdotool key n
sleep 0.3
xdotool key space
level=$(rms_ahead 1)
awk -v r="$level" 'BEGIN { exit !(r < 0.0005) }' || fail "N did not mute the effects (RMS $level)"
sleep 0.7  # the settings are written half a second after a change
grep -q '^Music=off' "$settings_file" && grep -q '^Effects=off' "$settings_file" ||
  fail "the mutes were not kept in $settings_file"
kill -TERM "$game_pid"
wait_exit
launch
sleep 2
level=$(rms_ahead 1)
awk -v r="$level" 'BEGIN { exit !(r < 0.0005) }' || fail "after a restart the music is not muted (RMS $level)"
kill -TERM "$game_pid"
wait_exit
rm -f "$work/bin/BGM.mid" "$settings_file"

step "sound that never stops"
rm -f "$score_file"
LD_PRELOAD=$stuck_audio launch
kill -TERM "$game_pid"
wait_exit
[ "$exit_code" = "0" ] || fail "with the sound stuck, SIGTERM ended the program with $exit_code"
[ -f "$score_file" ] || fail "with the sound stuck, SIGTERM did not save the high score"
grep -q "the sound did not stop" "$work/game.err" || fail "leaving without the sound was not said"

# ---- a score reached in play is on disk within about a second ----
# Firing low and fast hits every vehicle that passes x = 611; once the file
# shows a higher score, the firing stops, and a moment later the file must
# hold what the screen shows, then SIGKILL must lose nothing.
step "a score reached survives SIGKILL"
printf '[HighScore]\nScore=150\n' >"$score_file"
launch
xdotool windowfocus --sync "$wid"
xdotool key Return
xdotool keydown Down
sleep 1
xdotool keyup Down
xdotool key --repeat 800 --delay 50 space &
fire_pid=$!
stored=150
for _ in $(seq 400); do
  stored=$(sed -n 's/^Score=//p' "$score_file")
  [ "$stored" -gt 150 ] && break
  sleep 0.1
done
kill "$fire_pid" 2>/dev/null || true
wait "$fire_pid" 2>/dev/null || true
[ "$stored" -gt 150 ] || fail "no score reached in 40 s of play was saved while the game ran"
sleep 2.5  # the last balls land, and any rise they brought is saved
shoot "$work/scored.png"
kill -KILL "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""
stored=$(sed -n 's/^Score=//p' "$score_file")
reference "$work/ref_scored.png" "set highScore $stored" "tick"
line_diff=$(differing "$work/scored.png" "$work/ref_scored.png" 400x30+0+10)
[ "$line_diff" = "0" ] || fail "after SIGKILL the file holds $stored, not the high score on the screen ($line_diff pixels differ)"
echo "saved while playing, and kept through SIGKILL: $stored"

# The display going away ends the program with code 1, after the closing save.
# The score is read at start; the file then goes, so only a save brings it back.
step "the window force-closed"
launch
rm -f "$score_file"
xdotool windowkill "$wid"
wait_exit
[ "$exit_code" = "1" ] || fail "a force-closed window ended the program with $exit_code"
[ "$(sed -n 's/^Score=//p' "$score_file" 2>/dev/null)" = "$stored" ] || fail "a force-closed window lost the high score"
grep -q "lost the connection to the display" "$work/game.err" || fail "a force-closed window is not explained"

step "the X server killed"
launch
rm -f "$score_file"
kill "$xvfb_pid"
xvfb_pid=""
wait_exit
[ "$exit_code" = "1" ] || fail "the X server's death ended the program with $exit_code"
[ "$(sed -n 's/^Score=//p' "$score_file" 2>/dev/null)" = "$stored" ] || fail "the X server's death lost the high score"

# ---- a 2560 x 1440 screen with a window manager: 2x, full screen, restarts ----
step "2x on a 2560 x 1440 screen"
start_xvfb 2560x1440 big_xvfb || fail "the second Xvfb did not start"
big_xvfb_pid=$xvfb_started_pid
jwm >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
rm -f "$settings_file" "$score_file"  # the reference frame shows a best score of 0
/usr/bin/convert "$work/ref_start.png" -scale 200% "$work/ref_start_2x.png"
launch
wait_geometry 1906x780 "on a 2560 x 1440 screen"
for _ in $(seq 30); do
  shoot "$work/start_2x.png"
  [ "$(differing "$work/start_2x.png" "$work/ref_start_2x.png")" = "0" ] && break
  sleep 0.2
done
[ "$(differing "$work/start_2x.png" "$work/ref_start_2x.png")" = "0" ] ||
  fail "the 2x start screen is not the headless frame doubled (see $work)"

step "full screen"
xdotool windowfocus --sync "$wid"
xdotool key F11
wait_geometry 2560x1440 "after F11"
sleep 0.3
shoot "$work/fullscreen.png"
# The frame at 2x in the middle, black all round.
/usr/bin/convert "$work/fullscreen.png" -crop 1906x780+327+330 +repage "$work/fullscreen_frame.png"
[ "$(differing "$work/fullscreen_frame.png" "$work/ref_start_2x.png")" = "0" ] ||
  fail "in full screen the frame is not the 2x frame centred"
for bar in 2560x330+0+0 2560x330+0+1110 327x780+0+330 327x780+2233+330; do
  lit=$(/usr/bin/convert "$work/fullscreen.png" -crop "$bar" +repage -format '%[fx:maxima]' info:)
  [ "$lit" = "0" ] || fail "the border $bar around the frame is not black"
done

step "settings survive a restart"
"$close_window" "$wid"
wait_exit
grep -q '^FullScreen=yes' "$settings_file" || fail "full screen was not kept in $settings_file"
launch
wait_geometry 2560x1440 "full screen after a restart"
xdotool windowfocus --sync "$wid"
xdotool key alt+Return
wait_geometry 1906x780 "after Alt+Enter"
"$close_window" "$wid"
wait_exit
launch --scale 1
wait_geometry 953x390 "with --scale 1"
"$close_window" "$wid"
wait_exit
launch
wait_geometry 953x390 "--scale 1 after a restart"
"$close_window" "$wid"
wait_exit
grep -q '^FullScreen=no' "$settings_file" && grep -q '^Scale=1' "$settings_file" ||
  fail "$settings_file does not hold what was last chosen"

# Scale, full screen, sound and a pause change nothing in the game: a game
# played so plays back to the same state in the headless driver, which has
# none of them.
step "a game in full screen, paused midway, replays the same"
launch --fullscreen --no-sound --record "$work/fullscreen.replay"
wait_geometry 2560x1440 "with --fullscreen"
xdotool windowfocus --sync "$wid"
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
kill -TERM "$game_pid"
wait_exit
"$headless" --replay "$work/fullscreen.replay" >"$work/fullscreen.out" 2>&1 ||
  fail "the game played in full screen with a pause does not replay the same: $(cat "$work/fullscreen.out")"
# A second paused would show as a step of 64 periods; a busy machine's
# hiccups are a few.
awk '$2 == "step" && $3 >= 32 { exit 1 }' "$work/fullscreen.replay" || fail "the pause left a stall in the recording"

echo "desktop end-to-end: all checks passed"
