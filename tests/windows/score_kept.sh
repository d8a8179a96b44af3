#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A best score reached in play is saved while tolvenar.exe runs, so that a
# hard kill (no WM_DESTROY, no game over) loses none of it: the barrel down
# and the cannon firing both ways hits the first vehicles that come; once
# the file holds more than it did, the firing stops, and the best score on
# the screen must come to be the one in %APPDATA%\Tolvenar\HighScore.ini,
# checked with the program frozen; then kill -9.
#
# usage: score_kept.sh TOLVENAR_EXE WINDOWS_HEADLESS WORK_DIR
# (WINEPREFIX and DISPLAY, an Xvfb server without a window manager, set up
# by run.sh)
set -euo pipefail
# shellcheck source=../lib/e2e.sh
. "$(dirname "$0")/../lib/e2e.sh"

program=$1
headless_exe=$2
e2e_setup windows-score-kept "$3"
err_file="$work/game.err"
err_noise='^ALSA lib'

appdata=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')" 2>/dev/null)
score_dir="$appdata/Tolvenar"
score_file="$score_dir/HighScore.ini"
rm -rf "$score_dir"
mkdir -p "$score_dir" "$work/ref-data" "$work/run"
printf '[HighScore]\r\nScore=50\r\n' >"$score_file"

stored_score() { tr -d '\r' <"$score_file" 2>/dev/null | sed -n 's/^Score=//p'; }
risen() { [ "$(stored_score)" -gt 50 ] 2>/dev/null; }

step "a best score reached in play"
(cd "$work/run" && exec wine "$program" --no-sound 2>"$err_file") &
game_pid=$!
e2e_track "$game_pid"
find_window 60 --name '^Tolvenar$' || fail "no window named Tolvenar appeared"
focus
xdotool key Return
xdotool keydown Down
sleep 1
xdotool keyup Down
# (Each Left or Right turns the cannon and moves it a step; as many of one
# as of the other keep it in the middle, its balls landing on both sides.)
fire() {
  while :; do xdotool key --delay 40 Left space space Right space space; done
}
fire &
fire_pid=$!
e2e_track "$fire_pid"
wait_for 40 risen || fail "no best score reached in 40 s of play was saved while the game ran"
kill "$fire_pid"
wait_gone "$fire_pid"

# The best score line of the screen against the driver's frame for the
# score in the file, with the program stopped between the shot and the read
# (and left stopped once they agree, for the kill). Balls still in flight and
# a save still to come may put them apart for a while: then the program goes
# on a little, and again. (A reference is drawn with the program running
# again, so that no Wine start-up can wait on a stopped process.)
step "the screen's best score in the file"
screen_is_stored() {
  kill -STOP "$game_pid"
  stored=$(stored_score)
  shoot "$work/scored.png"
  if [ -f "$work/ref_$stored.png" ] && same "$work/scored.png" "$work/ref_$stored.png" 400x30+0+10; then return 0; fi
  kill -CONT "$game_pid"
  [ -f "$work/ref_$stored.png" ] ||
    headless_frame "$headless_exe" "$work/ref_$stored.png" "$work/ref-data" "set highScore $stored" "tick"
  sleep 0.3
  return 1
}
wait_for 30 screen_is_stored ||
  fail "the file holds $stored, not the best score on the screen (see $work/scored.png)"

step "kill -9"
kill -KILL "$game_pid"
wait_gone "$game_pid"
[ "$(stored_score)" = "$stored" ] || fail "after kill -9 the file holds $(stored_score), not $stored"
echo "saved while playing, and kept through kill -9: $stored"
