#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The desktop program's ways out, played under Xvfb without a window manager:
# the window destroyed from outside, and SIGTERM, SIGINT and SIGHUP, while
# playing, paused, in full screen, under the game-over notice and with a
# settings save pending, each ending at once with its closing saves (the best
# score, the settings, the recording's end line); a file-size limit failing a
# score save or a recording without ending the game; a bad --record path
# refused before anything opens; the tick rate leaving the pause out; the
# size kept across full screen; and a window made too large from outside.
# The games run side by side, each with folders of its own. KEEP_E2E=1 keeps
# the files.
#
# usage: desktop_exits.sh TOLVENAR HIDDEN_WINDOW_LIBRARY
set -euo pipefail
# shellcheck source=lib/e2e.sh
. "$(dirname "$0")/lib/e2e.sh"

program=$1
hidden_window=$(realpath "$2")

e2e_setup exits
declare -A pid=() win=()

# fail_game GAME MESSAGE: fails with that game's standard error.
fail_game() {
  err_file="$work/$1/err"
  fail "$1: $2"
}

# A copy in a folder of its own finds no music: nothing to stream or load.
mkdir -p "$work/bin"
cp "$program" "$work/bin/tolvenar"

# start GAME [ARGS...]: starts a game in $work/GAME with its own data and
# settings folders, at 1x unless $scale says otherwise ("" for the remembered
# size); $limit, when set, is its file-size limit in KiB, and $preload a
# library to preload. Without a window manager SDL gives each new window the
# focus, and a game that loses it pauses: every game that is played is
# started before the first is played.
start() {
  local name=$1
  shift
  mkdir -p "$work/$name/data/tolvenar" "$work/$name/config"
  (
    cd "$work/$name"
    [ -z "${limit:-}" ] || ulimit -f "$limit"
    # shellcheck disable=SC2086
    XDG_DATA_HOME="$work/$name/data" XDG_CONFIG_HOME="$work/$name/config" LD_PRELOAD="${preload:-}" \
      exec "$work/bin/tolvenar" ${scale---scale 1} "$@" 2>>"$work/$name/err"
  ) &
  pid[$name]=$!
  e2e_track "${pid[$name]}"
}

# place GAME: waits for its window and puts it in a place of its own on the
# screen, so that no window covers another.
slot=0
place() {
  find_window 20 --pid "${pid[$1]}" || fail_game "$1" "no window appeared"
  win[$1]=$wid
  xdotool windowmove --sync "$wid" $((slot % 3 * 960)) $((slot / 3 % 6 * 396))
  slot=$((slot + 1))
}

launch() {  # launch GAME [ARGS...]: start and place
  start "$@"
  place "$1"
}

# Keys go to the window itself, which need not have the focus.
keys() {  # keys GAME KEY...
  local name=$1
  shift
  xdotool key --delay 100 --window "${win[$name]}" "$@"
}

# ends GAME CODE: the game ends within 10 s, with CODE.
ends() {
  local name=$1
  wait_for 10 ended "${pid[$name]}" || fail_game "$name" "still running 10 s later"
  wait_gone "${pid[$name]}"
  unset "pid[$name]"
  [ "$exit_code" = "$2" ] || fail_game "$name" "ended with $exit_code, not $2"
}

score_file() { echo "$work/$1/data/tolvenar/HighScore.ini"; }
settings_file() { echo "$work/$1/config/tolvenar/settings.ini"; }
game_geometry() { wid=${win[$1]} geometry; }

# The caption of the game-over notice, a light blue band, at (476, 125).
notice_shown() {
  local colour
  colour=$(import -window "${win[$1]}" png24:- 2>/dev/null | /usr/bin/convert - -format '%[hex:p{476,125}]' info: 2>/dev/null) || true
  [ "$colour" = "D5E1EE" ]
}
notice_or_gone() { notice_shown "$1" || ended "${pid[$1]}"; }

# Room for 18 windows at 1x side by side, and a corner for the pointer.
start_xvfb 2880x2400 xvfb || fail "Xvfb did not start"
export SDL_VIDEODRIVER=x11  # never SDL's invisible fallback
unset TOLVENAR_STATS
xdotool mousemove 2879 2399

# ---- the command line is checked before the display and the sound ----
step "a recording that cannot be written is refused first"
mkdir -p "$work/cli"
for display in "$DISPLAY" ""; do
  rc=0
  DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/cli/audio.raw" \
    "$program" --record /nonexistent/x.replay 2>"$work/cli/err" || rc=$?
  [ "$rc" = 2 ] || fail "--record /nonexistent/x.replay (DISPLAY='$display') exits with $rc, not 2: $(cat "$work/cli/err")"
  [ "$(wc -l <"$work/cli/err")" = 1 ] && grep -q "cannot write the recording /nonexistent/x.replay: No such file" "$work/cli/err" ||
    fail "--record /nonexistent/x.replay is not refused in one line: $(cat "$work/cli/err")"
  [ -e "$work/cli/audio.raw" ] && fail "the sound was opened before --record's file was checked"
done
# The check leaves a file as it was, and makes none.
printf 'kept\n' >"$work/cli/old.replay"
for name in old new; do
  rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$program" --record "$work/cli/$name.replay" 2>/dev/null || rc=$?
  [ "$rc" = 1 ] || fail "with no display, --record $name.replay exits with $rc, not 1"
done
[ "$(cat "$work/cli/old.replay")" = kept ] || fail "checking --record changed the file already there"
[ -e "$work/cli/new.replay" ] && fail "checking --record left a file behind"

export SDL_AUDIODRIVER=dummy

# ---- every game that is played, started ----
step "starting the games"
# GAME, its keys, and how it ends: destroyed from outside, or a signal.
cases=(
  "playing-destroyed|Return|destroy"
  "paused-destroyed|Return p|destroy"
  "fullscreen-destroyed|Return F11|destroy"
  "paused-INT|Return p|INT"
  "fullscreen-HUP|Return F11|HUP"
  "fullscreen-TERM|Return F11 p|TERM"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name _ _ <<<"$c"
  start "$name" --record game.replay
done
# Not told of its window's end, a game learns of it from the X error reply to
# its next request.
preload=$hidden_window start playing-refused --record game.replay
cases+=("playing-refused|Return|destroy")
# Played to the end with one life: the notice shows some 16 s after Enter.
for sig in TERM INT HUP; do start "notice-$sig" --debug-lives 1; done
start volume-HUP --record game.replay
# A HighScore.ini of 100 KB cannot be rewritten under a 50 KiB limit.
mkdir -p "$work/limit-score/data/tolvenar"
{
  printf '[HighScore]\nScore=0\n'
  for i in $(seq 2000); do echo "; the player's own notes, line $i"; done
} >"$(score_file limit-score)"
limit=50 start limit-score
limit=1 start limit-record --record game.replay
start fullscreen-size
start too-large
# Started together, they come up in a third of the time.
for name in "${!pid[@]}"; do place "$name"; done
# The last window mapped has the focus and would lose it, and pause, when
# stats-TERM opens below: a window first played later takes it now.
wid=${win[fullscreen-size]}
focus

# ---- the slow ones, left running while the rest are tried ----
for sig in TERM INT HUP; do keys "notice-$sig" Return; done
# Firing low and fast hits the vehicles that pass x = 611.
keys limit-score Return
xdotool keydown --window "${win[limit-score]}" Down
sleep 1
xdotool keyup --window "${win[limit-score]}" Down
xdotool key --window "${win[limit-score]}" --repeat 1000 --delay 50 space &
fire_pid=$!
e2e_track "$fire_pid"
# Past 1 KiB of recording: each key press and release is a line.
keys limit-record Return
xdotool key --window "${win[limit-record]}" --repeat 100 --delay 10 Left 2>/dev/null || true  # told below if the game died

# Paused for four seconds between two seconds of running: the rate counts
# only the latter. Started last of all, so that it keeps the focus.
step "the tick rate leaves the pause out"
TOLVENAR_STATS=1 launch stats-TERM --record game.replay
keys stats-TERM Return
sleep 1
keys stats-TERM p
sleep 4
keys stats-TERM p
sleep 1
kill -TERM "${pid[stats-TERM]}"
ends stats-TERM 0
rate=$(sed -n 's/.*(\([0-9.]*\) ticks\/s).*/\1/p' "$work/stats-TERM/err")
echo "the tick rate with a pause of 4 s between two of running: $rate a second"
awk -v r="$rate" 'BEGIN { exit !(r >= 40 && r <= 70) }' || fail_game stats-TERM "the tick rate is $rate, not about 64: paused time counted"

# ---- full screen and back, without a window manager ----
step "leaving full screen keeps the window's size"
wid=${win[fullscreen-size]}
shoot "$work/fullscreen-size/before.png"
# With the focus (the last game started has ended): keys sent to a window
# that lacks it carry no time, and SDL now and then takes the second F11 for
# the first one's auto-repeat.
focus
xdotool key F11
sleep 0.5
xdotool key F11
sleep 1
shoot "$work/fullscreen-size/after.png"
changed=$(differing "$work/fullscreen-size/before.png" "$work/fullscreen-size/after.png")
[ "$changed" = 0 ] || fail_game fullscreen-size "after full screen and back, $changed pixels of the window differ"
kill -TERM "${pid[fullscreen-size]}"
ends fullscreen-size 0

step "a window made too large from outside goes back"
xdotool windowsize "${win[too-large]}" 23171 23171
wid=${win[too-large]}
wait_for 10 geometry_is 953x390 || fail_game too-large "made 23171 x 23171, the window stays $(geometry)"
sleep 0.6  # a size kept would be written by now
kill -TERM "${pid[too-large]}"
ends too-large 0
grep -q '^Width=23171' "$(settings_file too-large)" 2>/dev/null && fail_game too-large "the size too large was kept"

# ---- the window destroyed, and signals, while playing, paused and in full screen ----
step "the window destroyed, and signals, while playing, paused and in full screen"
for c in "${cases[@]}"; do
  IFS='|' read -r name before _ <<<"$c"
  # shellcheck disable=SC2086
  keys "$name" $before
done
# The volume is written half a second after a change; the terminal closing
# sooner must not lose it.
keys volume-HUP minus
sleep 0.1
kill -HUP "${pid[volume-HUP]}"
for c in "${cases[@]}"; do
  IFS='|' read -r name _ end <<<"$c"
  if [ "$end" = destroy ]; then xdotool windowclose "${win[$name]}"; else kill -"$end" "${pid[$name]}"; fi
done
for c in "${cases[@]}" "volume-HUP||HUP"; do
  IFS='|' read -r name _ end <<<"$c"
  if [ "$end" = destroy ]; then
    ends "$name" 1
    [ "$(grep -c 'saving the high score and stopping' "$work/$name/err")" = 1 ] ||
      fail_game "$name" "the destroyed window is not told in one line"
    [ "$name" != playing-refused ] || grep -q 'the display refused a request (Bad' "$work/$name/err" ||
      fail_game "$name" "the X error is not told"
  else
    ends "$name" 0
  fi
  grep -q '^\[HighScore\]' "$(score_file "$name")" 2>/dev/null || fail_game "$name" "the best score was not saved"
  tail -n1 "$work/$name/game.replay" | grep -q ' end ' || fail_game "$name" "the recording has no end line"
done
grep -q '^Volume=9$' "$(settings_file volume-HUP)" 2>/dev/null || fail_game volume-HUP "the volume set just before SIGHUP was lost"

# ---- the slow ones ----
step "the game-over notice: SIGTERM, SIGINT, SIGHUP"
for sig in TERM INT HUP; do
  wait_for 40 notice_or_gone "notice-$sig" || true
  notice_shown "notice-$sig" || fail_game "notice-$sig" "no game-over notice within 40 s"
  rm -f "$(score_file "notice-$sig")"
  kill -"$sig" "${pid[notice-$sig]}"
  ends "notice-$sig" 0
  grep -q '^\[HighScore\]' "$(score_file "notice-$sig")" 2>/dev/null || fail_game "notice-$sig" "the best score was not saved"
done

step "a file-size limit fails a score save and a recording, not the game"
save_failed_or_gone() { grep -q "high score" "$work/limit-score/err" || ended "${pid[limit-score]}"; }
wait_for 40 save_failed_or_gone || true
kill "$fire_pid" 2>/dev/null || true
wait_gone "$fire_pid"
kill -0 "${pid[limit-score]}" 2>/dev/null || ends limit-score 0
grep -q "high score" "$work/limit-score/err" || fail_game limit-score "no failed save told in 40 s of play"
kill -TERM "${pid[limit-score]}"
ends limit-score 0
left=$(ls "$work/limit-score/data/tolvenar" | grep -v -x -e HighScore.ini -e HighScore.ini.lock || true)
[ -z "$left" ] || fail_game limit-score "the failed save left $left behind"
[ "$(sed -n 's/^Score=//p' "$(score_file limit-score)")" = 0 ] || fail_game limit-score "the stored score changed"
kill -TERM "${pid[limit-record]}"
ends limit-record 0
grep -q "recording" "$work/limit-record/err" || fail_game limit-record "the failed recording is not told"

# ---- the next start after full screen and back ----
step "the next start opens at the size left"
scale="" launch fullscreen-size
[ "$(game_geometry fullscreen-size)" = 953x390 ] ||
  fail_game fullscreen-size "the next start opens at $(game_geometry fullscreen-size), not 953x390"
kill -TERM "${pid[fullscreen-size]}"
ends fullscreen-size 0

echo "desktop exits: all checks passed"
