#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The desktop program and a board on the loopback: --submit of a challenge
# game recorded by the headless driver (taken, refused, bad arguments, no
# connection); --board with no board there (played as usual, said once);
# and one real challenge game under Xvfb, started after the cannon was
# moved, in which the vehicles are let through to the game over (about
# 1:50 of play), sent, and found on the board as the file it kept.
#
# usage: desktop_board.sh TOLVENAR TOLVENAR_HEADLESS TOLVENAR_BOARD
set -euo pipefail
# shellcheck source=lib/desktop.sh
. "$(dirname "$0")/lib/desktop.sh"
desktop_setup board "$1" "$2" "" /dev/null ""

start_board "$3"

step "--submit"
game=$work/game.replay
# Played a while before its Enter: the challenge starts from the start-up state all the same.
record_challenge "$headless" "$game" 'tick 50' 'press left' 'tick 20' 'release left' 'tap space' 'press enter' \
  'release enter' 'tick 20000'
submit() { "$program" --submit "$@" >"$work/submit.out" 2>"$work/submit.err"; }
rc=0; submit "$game" --board "$url" --name Kim || rc=$?
[ "$rc" = 0 ] || fail "--submit of a good game exits with $rc: $(cat "$work/submit.err")"
grep -q 'rank 1' "$work/submit.out" || fail "--submit does not tell the rank: $(cat "$work/submit.out")"
curl -sf "${url}api/top" | grep -q '"name":"Kim"' || fail "the game sent is not on the board"
rc=0; submit "$game" --board "$url" --name Kim || rc=$?
[ "$rc" = 1 ] && grep -q 'used' "$work/submit.err" || fail "a used ticket: exit $rc, $(cat "$work/submit.err")"
rc=0; submit "$game" --board http://127.0.0.1:1/ --name Kim || rc=$?
[ "$rc" = 3 ] || fail "--submit with no board there exits with $rc, not 3"
# The board's HTTP is a module loaded at the first request: a program
# without it plays on, and says what is missing as it would a lost connection.
if [ ! -e /usr/local/libexec/tolvenar/tolvenar-http.so ]; then
  mkdir -p "$work/alone" && cp "$program" "$work/alone/"
  rc=0; "$work/alone/$(basename "$program")" --submit "$game" --board "$url" --name Kim >/dev/null 2>"$work/submit.err" || rc=$?
  [ "$rc" = 3 ] && grep -q 'tolvenar-http.so, is missing' "$work/submit.err" ||
    fail "--submit without the HTTP module: exit $rc, $(cat "$work/submit.err")"
fi
for args in "$game --board $url" "$work/none.replay --board $url --name Kim" "$game --board ftp://x --name Kim"; do
  rc=0
  # shellcheck disable=SC2086
  submit $args || rc=$?
  [ "$rc" = 2 ] || fail "--submit $args exits with $rc, not 2"
done
rc=0; "$program" --board "$url" --debug-lives 3 2>/dev/null || rc=$?
[ "$rc" = 2 ] || fail "--board with --debug-lives exits with $rc, not 2"

start_xvfb 1280x800 xvfb || fail "Xvfb did not start"

step "--board with no board there"
launch --board http://127.0.0.1:1/ --name Kim
focus
xdotool key Return
sleep 2
stop_game TERM
[ "$exit_code" = 0 ] || fail "the game without its board exits with $exit_code"
[ "$(grep -c 'no ticket from the board' "$err_file")" = 1 ] || fail "no connection is not said once"
[ ! -e "$XDG_DATA_HOME/tolvenar/challenge.replay" ] || fail "a game without a ticket was recorded for the board"

step "a challenge game to its game over, sent"
: >"$err_file"
mkdir -p "$XDG_CONFIG_HOME/tolvenar"
printf '[Player]\nName=Desk Top\n' >"$settings_file"
asked=$(board_tickets "$work/board.sqlite3")
launch --board "$url"
# The game asks for its ticket as it starts, and an Enter before the ticket
# is in plays a game not for the board: the request is waited for, and the
# second the cannon moves gives its answer the time to come back.
wait_for 20 board_tickets_above "$work/board.sqlite3" "$asked" || fail "the game asked the board for no ticket"
focus
xdotool keydown Left
sleep 1
xdotool keyup Left
wait_for 20 curl -sf -o /dev/null "${url}api/top" || fail "the board stopped answering"
xdotool key Return
kept=$XDG_DATA_HOME/tolvenar/challenge.replay
wait_for 10 test -s "$kept" || fail "the challenge is not recorded"
sent() { grep -q 'the board took the game' "$err_file"; }
wait_for 170 sent || fail "no game over sent within 170 s"
shoot "$work/notice.png"
sed -n 5p "$kept" | grep -qx '0 down enter' || fail "the recording does not start with its Enter: $(sed -n 5p "$kept")"
id=$(curl -sf "${url}api/top" | python3 -c '
import json, sys
print(next(e["id"] for e in json.load(sys.stdin)["entries"] if e["name"] == "Desk Top"))') ||
  fail "the game is not on the board"
curl -sf "${url}api/games/$id/replay" | cmp -s - "$kept" || fail "the board holds another recording than the one kept"
stop_game TERM
[ "$exit_code" = 0 ] || fail "the game exits with $exit_code"
grep "the board took the game" "$err_file"
