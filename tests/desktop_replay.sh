#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Records a game played in the real desktop program under Xvfb (xdotool
# keys), plays it back with the headless driver (the digest matches) and in
# the window at four times the speed (the last frame is the driver's, the
# player's keys change nothing, the player's score file is left alone), and
# plays back a recording cut off by SIGKILL up to its last line.
#
# usage: desktop_replay.sh TOLVENAR TOLVENAR_HEADLESS
set -euo pipefail
# shellcheck source=lib/e2e.sh
. "$(dirname "$0")/lib/e2e.sh"

program=$1
headless=$2

e2e_setup replay
err_file="$work/game.err"
game_pid=""

step "a bad recording is refused before any window opens"
printf 'tolvenar-replay 9\n' >"$work/bad.replay"
rc=0
env -u DISPLAY "$program" --replay "$work/bad.replay" 2>"$work/bad.err" || rc=$?
[ "$rc" = 2 ] || fail "a bad recording exits with $rc, not 2"
[ "$(wc -l <"$work/bad.err")" = 1 ] && grep -q "version '9'" "$work/bad.err" || fail "not one clear line: $(cat "$work/bad.err")"
# Past the limits: refused at once, not read whole or played for days.
printf 'tolvenar-replay 1\nprogram 1.0.0\nseed 1\nhighscore 0\n999999999999 down enter\n' >"$work/long.replay"
for bad in /dev/zero "$work/long.replay"; do
  rc=0
  env -u DISPLAY timeout 20 "$program" --replay "$bad" 2>"$work/bad.err" || rc=$?
  [ "$rc" = 2 ] || fail "$bad exits with $rc, not 2"
  [ "$(wc -l <"$work/bad.err")" = 1 ] && grep -Eq "64 MiB|24 hours" "$work/bad.err" || fail "not one clear line: $(cat "$work/bad.err")"
done

start_xvfb 1280x800 xvfb || fail "Xvfb did not start"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
unset TOLVENAR_STATS
mkdir -p "$work/data/tolvenar"
score_file="$work/data/tolvenar/HighScore.ini"

launch() {  # launch TITLE ARGS...: starts the program, waits for its window
  local title=$1
  shift
  "$program" "$@" 2>>"$err_file" &
  game_pid=$!
  e2e_track "$game_pid"
  find_window 20 --name "$title" || fail "no window named $title appeared"
  focus
}

finish() {  # finish SIGNAL: stops the program; its exit code goes to $exit_code
  kill "-$1" "$game_pid"
  wait_gone "$game_pid"
}

step "recording a game"
printf '[HighScore]\nScore=700\n' >"$score_file"
launch '^Tolvenar$' --record "$work/game.replay"
xdotool key Return
xdotool keydown Right
sleep 0.6
xdotool keyup Right
xdotool keydown Up
sleep 0.4
xdotool keyup Up
for _ in 1 2 3 4 5; do
  xdotool key space
  sleep 0.2
done
xdotool keydown Left
sleep 0.5
xdotool keyup Left
sleep 1
finish TERM
[ "$exit_code" = 0 ] || fail "the recording program ended with $exit_code"
grep -qx "highscore 700" "$work/game.replay" || fail "the recording does not start from the best score of 700"
recording_has "$work/game.replay" "down enter" "down right" "up right" "down space" "up left"
recording_end "$work/game.replay"
bytes=$(stat -c %s "$work/game.replay")
echo "recording: $bytes bytes for $end_period periods of play"

step "the headless driver plays it back to the same digest"
"$headless" --replay "$work/game.replay" >"$work/played.out" || fail "the driver's replay: $(cat "$work/played.out")"
grep -q "digest $end_digest" "$work/played.out" || fail "the driver's digest: $(cat "$work/played.out")"

step "watching it in the window, four times as fast"
printf '[HighScore]\nScore=5\n' >"$score_file"
launch '^Tolvenar: replay$' --replay "$work/game.replay"
xdotool key Tab
xdotool key Return Left Up Escape  # the player's keys do nothing
timeout 30 xdotool search --sync --name '^Tolvenar: replay ended$' >/dev/null || fail "the replay did not end"
{
  "$headless" --replay-script "$work/game.replay"
  echo "frame $work/reference.png"
} | "$headless" >/dev/null || fail "the driver could not draw the last frame"
# The title changes in the step that reaches the end, just before that
# step's frame is presented: the picture is waited for, not shot at once.
wait_match 10 "$work/watched.png" "$work/reference.png" ||
  fail "the last frame watched differs from the driver's in $(differing "$work/watched.png" "$work/reference.png") pixels"
finish TERM
[ "$exit_code" = 0 ] || fail "a replay that matched ended with $exit_code"
[ "$(cat "$score_file")" = "$(printf '[HighScore]\nScore=5')" ] || fail "watching a replay changed the score file"
grep -q "tolvenar: the replay matches" "$err_file" || fail "the window's replay did not say it matched"

step "a recording cut off by SIGKILL"
launch '^Tolvenar$' --record "$work/cut.replay"
xdotool key Return
xdotool keydown Right
sleep 1.2
finish KILL
xdotool keyup Right
last=$(tail -n1 "$work/cut.replay")
rc=0
"$headless" --replay "$work/cut.replay" 2>"$work/cut.err" || rc=$?
[ "$rc" = 3 ] || fail "the cut recording gave exit code $rc: $(cat "$work/cut.err")"
grep -q "no end line.*played to its last line, period ${last%% *} " "$work/cut.err" ||
  fail "the cut recording did not play to its last line ($last): $(cat "$work/cut.err")"

echo "desktop replay: all checks passed"
