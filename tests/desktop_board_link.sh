#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The desktop program's link to a board when things go wrong, through a
# front (lib/board_front.py) that logs what passes:
# - https: a board behind TLS with a certificate made here, taken when
#   SSL_CERT_FILE trusts it, refused with a sentence when it does not or
#   names another host;
# - a ticket that would expire before a game could be sent (a board whose
#   tickets last 8 s) is replaced before the Enter takes it;
# - closing while the board holds the game's submission (answers 503 after
#   two minutes) ends the program within its bound and keeps the game,
#   which --submit sends afterwards (a game played to its game over, about
#   1:50).
#
# usage: desktop_board_link.sh TOLVENAR TOLVENAR_HEADLESS TOLVENAR_BOARD CLOSE_WINDOW_HELPER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/desktop.sh
. "$here/lib/desktop.sh"
board_program=$3
desktop_setup board-link "$1" "$2" "$4" /dev/null ""
front_program="$here/lib/board_front.py"
json_field() { python3 -c 'import json, sys; print(json.load(sys.stdin)[sys.argv[1]])' "$1"; }

# start_link_board NAME ARGS...: a board on the loopback; its address in $url.
start_link_board() {
  local name=$1
  shift
  "$board_program" --listen 127.0.0.1:0 --database "sqlite:$work/$name.sqlite3" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  e2e_server $!
  wait_for 20 grep -qs 'serving http://127.0.0.1:[0-9]*/' "$work/$name.out" || fail "the board did not start: $(cat "$work/$name.err")"
  url=$(sed -n 's|.*serving \(http://127.0.0.1:[0-9]*/\).*|\1|p' "$work/$name.out")
}
# start_front NAME BOARD_URL ARGS...: a front; its address in $front, its log $work/NAME.log.
start_front() {
  local name=$1
  shift
  : >"$work/$name.log"
  python3 "$front_program" "$1" "$work/$name.log" "${@:2}" >"$work/$name.out" 2>"$work/$name.err" &
  e2e_server $!
  wait_for 20 grep -qs 'front: serving' "$work/$name.out" || fail "the front did not start: $(cat "$work/$name.err")"
  front=$(sed -n 's|front: serving ||p' "$work/$name.out")
}

step "boards on the loopback"
start_link_board board
board_url=$url
start_link_board short --ticket-seconds 8 --tickets-per-hour 100000
short_url=$url

step "https"
# A certificate for 127.0.0.1, and one for another host.
for name in good other; do
  host=127.0.0.1; [ "$name" = other ] && host=example.invalid
  san="IP:127.0.0.1"; [ "$name" = other ] && san="DNS:example.invalid"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$host" -addext "subjectAltName=$san" \
    -keyout "$work/$name.key" -out "$work/$name.crt" 2>/dev/null || fail "openssl could not make a certificate"
done
start_front tls "$board_url" --tls "$work/good.crt" "$work/good.key"
tls_url=$front
start_front other "$board_url" --tls "$work/other.crt" "$work/other.key"
other_url=$front
curl -sf "${board_url}api/challenge" >"$work/ticket.json" || fail "no ticket from the board"
game=$work/game.replay
printf 'press enter\nrelease enter\ntick 20000\n' |
  "$headless" --seed "$(json_field seed <"$work/ticket.json")" --record "$game" --challenge || fail "the driver recorded no challenge"
json_field ticket <"$work/ticket.json" >"$game.ticket"
submit() { "$program" --submit "$game" --name Secure --board "$@" >"$work/submit.out" 2>"$work/submit.err"; }
# Refused before anything is sent: exit 3 (no connection) and the reason.
while read -r trust to what; do
  rc=0
  if [ "$trust" = none ]; then submit "$to" || rc=$?; else SSL_CERT_FILE="$work/$trust.crt" submit "$to" || rc=$?; fi
  [ "$rc" = 3 ] || fail "https with $what: exit $rc, not 3"
  grep -q "refused https://127.0.0.1:[0-9]*: its certificate is not one this system trusts ($what)" "$work/submit.err" ||
    fail "https with $what: $(cat "$work/submit.err")"
done <<EOF
none $tls_url self-signed certificate
other $other_url it names another host
EOF
! grep -q POST "$work/tls.log" "$work/other.log" || fail "a game went to a board whose certificate was refused"
rc=0; SSL_CERT_FILE="$work/good.crt" submit "$tls_url" || rc=$?
[ "$rc" = 0 ] || fail "--submit over https exits with $rc: $(cat "$work/submit.err")"
grep -q '^POST /api/games 201' "$work/tls.log" || fail "the game did not pass through the TLS front"
curl -sf "${board_url}api/top" | grep -q '"name":"Secure"' || fail "the game sent over https is not on the board"

start_xvfb 1280x800 xvfb || fail "Xvfb did not start"
kept=$XDG_DATA_HOME/tolvenar/challenge.replay

step "a ticket about to expire is replaced before the Enter"
start_front short "$short_url"
launch --board "$front" --name Kim
focus
renewed() { [ "$(grep -c '^GET /api/challenge 200' "$work/short.log")" -ge 2 ]; }
# Good for 8 s, a game starts on one for 6 s (a quarter kept back).
wait_for 30 renewed || fail "the ticket about to expire was not replaced"
xdotool key Return
wait_for 10 test -s "$kept.ticket" || fail "no challenge began on the fresh ticket"
first=$(sed -n '1s/^GET [^ ]* 200 //p' "$work/short.log")
[ "$(cat "$kept.ticket")" != "$first" ] || fail "the challenge began on the first ticket, past its time"
grep -qF " $(cat "$kept.ticket")" "$work/short.log" || fail "the challenge's ticket is none the board gave"
stop_game TERM
[ "$exit_code" = 0 ] || fail "the game exits with $exit_code"

step "closing while the board holds the game"
rm -f "$kept" "$kept.ticket"
start_front hold "$board_url" --hold-submissions 120
: >"$err_file"
launch --board "$front" --name Kim
focus
wait_for 20 grep -q '^GET /api/challenge 200' "$work/hold.log" || fail "no ticket through the front"
xdotool key Return
wait_for 10 test -s "$kept" || fail "the challenge is not recorded"
wait_for 170 grep -q '^POST /api/games held' "$work/hold.log" || fail "no game over sent within 170 s"
"$close_window" "$wid"
closed=${EPOCHREALTIME/./}
wait_gone "$game_pid" 30
took=$(((${EPOCHREALTIME/./} - closed) / 1000))
echo "closed with the submission held: the program ended after $took ms"
[ "$exit_code" = 0 ] || fail "the game exits with $exit_code"
# Bounded at 5 s; the front holds it for 120 (and the board would be asked twice more).
[ "$took" -lt 20000 ] || fail "closing waited $took ms for the board"
line=$(grep 'did not answer within' "$err_file") || fail "the player is not told where the game is"
[ "$(wc -l <<<"$line")" = 1 ] || fail "told more than once: $line"
unsent=$(sed -n 's/.* the game is kept in \([^,]*\), to send later with tolvenar --submit .*/\1/p' <<<"$line")
[ -s "$unsent" ] && [ -s "$unsent.ticket" ] || fail "the game is not kept where it says: $line"
cmp -s "$unsent" "$kept" || fail "the game kept is not the challenge's recording"
rc=0; "$program" --submit "$unsent" --board "$board_url" --name Later >"$work/submit.out" 2>"$work/submit.err" || rc=$?
[ "$rc" = 0 ] || fail "--submit of the kept game exits with $rc: $(cat "$work/submit.err")"
curl -sf "${board_url}api/top" | grep -q '"name":"Later"' || fail "the kept game is not on the board"
echo "$line"
