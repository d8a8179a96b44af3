#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tolvenar.exe and a board on the loopback, through WinHTTP under Wine:
# --submit of a challenge game recorded by the Linux driver (taken, then
# refused as its ticket is used, and no board there), and --board: the
# ticket fetched as the program starts, the Enter that starts a game after
# the cannon was moved begins a challenge recording on the ticket's seed in
# %APPDATA%\Tolvenar, and alt+F4 ends it with nothing sent. The game over
# and its submission are the shared code the desktop's test plays through.
#
# And --submit over https, to the board behind a TLS front
# (lib/board_front.py) with a certificate made here: refused with its
# sentence until TRUST_CERT_EXE puts it among the prefix's trusted roots,
# then taken. (Wine's WinHTTP matches a certificate's DNS names, not its IP
# addresses: the front is reached as localhost.)
#
# usage: board.sh TOLVENAR_EXE LINUX_HEADLESS TOLVENAR_BOARD WORK_DIR [TRUST_CERT_EXE]
# (WINEPREFIX and DISPLAY set up by run.sh)
set -euo pipefail
# shellcheck source=../lib/e2e.sh
. "$(dirname "$0")/../lib/e2e.sh"

program=$1
headless=$2
e2e_setup windows-board "$4"
err_file="$work/game.err"
err_noise='^ALSA lib'

start_board "$3"

step "--submit through WinHTTP"
game=$work/game.replay
record_challenge "$headless" "$game" 'press enter' 'release enter' 'tick 20000'
submit() { wine "$program" --submit "$(win_path "$game")" --board "$1" --name Wine >"$work/submit.out" 2>"$err_file"; }
rc=0; submit "$url" || rc=$?
[ "$rc" = 0 ] || fail "--submit of a good game exits with $rc"
grep -q 'rank 1' "$work/submit.out" || fail "--submit does not tell the rank: $(cat "$work/submit.out")"
curl -sf "${url}api/top" | grep -q '"name":"Wine"' || fail "the game sent is not on the board"
rc=0; submit "$url" || rc=$?
[ "$rc" = 1 ] && grep -q 'used' "$err_file" || fail "a used ticket: exit $rc"
rc=0; submit http://127.0.0.1:1/ || rc=$?
[ "$rc" = 3 ] || fail "--submit with no board there exits with $rc, not 3"

step "--submit over https"
if [ -n "${5:-}" ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -addext subjectAltName=DNS:localhost \
    -keyout "$work/tls.key" -out "$work/tls.crt" 2>/dev/null || fail "openssl could not make a certificate"
  : >"$work/front.log"
  python3 "$(dirname "$0")/../lib/board_front.py" "$url" "$work/front.log" --tls "$work/tls.crt" "$work/tls.key" \
    >"$work/front.out" 2>"$work/front.err" &
  e2e_server $!
  wait_for 20 grep -qs 'front: serving' "$work/front.out" || fail "the TLS front did not start: $(cat "$work/front.err")"
  tls_url="https://localhost:$(sed -n 's|.*:\([0-9]*\)/$|\1|p' "$work/front.out")/"
  curl -sf "${url}api/challenge" >"$work/ticket.json" || fail "no ticket from the board"
  printf 'press enter\nrelease enter\ntick 20000\n' | "$headless" --seed "$(json_field seed <"$work/ticket.json")" --record "$game" --challenge ||
    fail "the driver recorded no challenge"
  json_field ticket <"$work/ticket.json" >"$game.ticket"
  rc=0; submit "$tls_url" || rc=$?
  [ "$rc" = 3 ] && grep -q "refused https://localhost:[0-9]*/api/games: .*trust" "$err_file" ||
    fail "an untrusted certificate: exit $rc, $(cat "$err_file")"
  refusal=$(cat "$err_file")
  ! grep -q POST "$work/front.log" || fail "a game went to a board whose certificate was refused"
  wine "$5" "$(win_path "$work/tls.crt")" || fail "the certificate could not be trusted"
  rc=0; submit "$tls_url" || rc=$?
  [ "$rc" = 0 ] || fail "--submit over https exits with $rc: $(cat "$err_file")"
  grep -q '^POST /api/games 201' "$work/front.log" || fail "the game did not pass through the TLS front"
  echo "before the certificate was trusted: $refusal"
fi

step "--board: a challenge started after the cannon moved"
entries=$(curl -sf "${url}api/top" | grep -o '"name"' | wc -l)
appdata=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')" 2>/dev/null)
kept="$appdata/Tolvenar/challenge.replay"
rm -f "$kept" "$kept.ticket"
: >"$err_file"
asked=$(board_tickets "$work/board.sqlite3")
(cd "$work" && exec wine "$program" --board "$url" --name Wine 2>>"$err_file") &
game_pid=$!
e2e_track "$game_pid"
find_window 60 --name '^Tolvenar$' || fail "no window named Tolvenar appeared"
# The ticket is asked for as the program starts, and an Enter before it is
# in plays a game not for the board: the request is waited for, and the
# second the cannon moves gives its answer the time to come back.
wait_for 20 board_tickets_above "$work/board.sqlite3" "$asked" || fail "the program asked the board for no ticket"
focus
xdotool keydown Left
sleep 1
xdotool keyup Left
xdotool key Return
wait_for 15 test -s "$kept.ticket" || fail "no challenge began (no ticket kept beside $kept)"
sleep 1
xdotool key alt+F4
wait_for 15 ended "$game_pid" || fail "alt+F4 did not end the program"
wait_gone "$game_pid"
[ "$exit_code" = 0 ] || fail "the program exits with $exit_code"
sed -n 3p "$kept" | grep -qx "seed [0-9]*" || fail "no seed line in $kept"
ticket_seed=$(cut -d. -f3 "$kept.ticket")
sed -n 3p "$kept" | grep -qx "seed $ticket_seed" || fail "the challenge is not on the ticket's seed ($ticket_seed): $(sed -n 3p "$kept")"
sed -n 5p "$kept" | grep -qx '0 down enter' || fail "the challenge does not start with its Enter: $(sed -n 5p "$kept")"
recording_end "$kept"
[ "$(curl -sf "${url}api/top" | grep -o '"name"' | wc -l)" = "$entries" ] || fail "a game without its game over was sent"
echo "challenge on seed $ticket_seed recorded to period $end_period"
