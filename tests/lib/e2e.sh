# SPDX-License-Identifier: MIT
# What the end-to-end scripts share (the desktop steps, desktop_exits.sh,
# desktop_replay.sh, the Windows end-to-end); sourced, not run. A script
# calls e2e_setup first, sets $wid before shoot, and $err_file to the file
# that fail shows (lines matching $err_noise left out).

# e2e_setup NAME [DIR]: the scratch folder $work, DIR (kept) or a new one
# under /tmp (removed at the end unless KEEP_E2E=1); whatever was started
# through e2e_track, e2e_server or start_xvfb is stopped when the script ends.
e2e_setup() {
  if [ -n "${2:-}" ]; then
    work=$2
    mkdir -p "$work"
    e2e_own_work=""
  else
    work=$(mktemp -d "/tmp/tolvenar-$1.XXXXXX")
    e2e_own_work=yes
  fi
  trap e2e_cleanup EXIT
}

declare -A e2e_tracked=()
e2e_servers=()
# e2e_track PID: killed at the end unless it was seen to end (wait_gone).
e2e_track() { e2e_tracked[$1]=1; }
# e2e_server PID: told to stop at the end, after the tracked processes.
e2e_server() { e2e_servers+=("$1"); }

e2e_cleanup() {
  local p i
  for p in "${!e2e_tracked[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  for ((i = ${#e2e_servers[@]} - 1; i >= 0; i--)); do kill "${e2e_servers[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${e2e_own_work:-}" ] || return 0
  if [ "${KEEP_E2E:-}" = "" ]; then rm -rf "$work"; else echo "kept $work"; fi
}

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${err_file:-}" ] && [ -s "$err_file" ]; then
    echo "--- the program's standard error:" >&2
    if [ -n "${err_noise:-}" ]; then grep -v -E "$err_noise" "$err_file"; else cat "$err_file"; fi | head -c 4000 >&2 || true
  fi
  exit 1
}
# step NAME: heads what follows, with the time since the script started
# (where a slow run spent its time).
e2e_started=${EPOCHREALTIME/./}
step() {
  local us=$((${EPOCHREALTIME/./} - e2e_started))
  printf '== %s [%d.%d s]\n' "$*" $((us / 1000000)) $((us / 100000 % 10))
}

# wait_for SECONDS COMMAND...: polls COMMAND until it succeeds (true) or
# SECONDS have passed (false). On a loaded machine a fixed sleep is either
# too short or wasted; the bounds are generous, the checks unchanged.
wait_for() {
  local until=$((${EPOCHREALTIME/./} + $1 * 1000000))
  shift
  while :; do
    "$@" && return 0
    [ "${EPOCHREALTIME/./}" -lt "$until" ] || return 1
    sleep 0.1
  done
}

running() { kill -0 "$1" 2>/dev/null; }
ended() { ! kill -0 "$1" 2>/dev/null; }
# wait_gone PID [SECONDS]: fails unless PID ends within SECONDS (10); its
# exit code goes to $exit_code.
wait_gone() {
  # (Quiet: a job killed by a signal is reported on standard error.)
  wait_for "${2:-10}" ended "$1" 2>/dev/null || fail "the program did not end"
  exit_code=0
  wait "$1" 2>/dev/null || exit_code=$?
  unset "e2e_tracked[$1]"
}

# ---- X ----

# start_xvfb SIZE NAME: an X server with a SIZE (WIDTHxHEIGHT) screen; its
# display number goes to $work/NAME.display, its errors to $work/NAME.err.
# Sets xvfb_started_pid and exports DISPLAY; false if it did not start.
# (-noreset: a server that resets as its last client leaves now and then
# turns the next one away.)
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$work/$2.display" 2>"$work/$2.err" &
  xvfb_started_pid=$!
  e2e_server "$xvfb_started_pid"
  wait_for 10 test -s "$work/$2.display" || return 1
  export DISPLAY=":$(head -n1 "$work/$2.display")"
}

# start_wm: jwm on $DISPLAY (full screen and window icons need a window
# manager); false if it has not taken over within 10 s.
start_wm() {
  jwm >/dev/null 2>&1 &
  e2e_server $!
  wait_for 10 e2e_wm_up
}
e2e_wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# find_window SECONDS SEARCH...: the first visible window that xdotool's
# search SEARCH finds within SECONDS goes to $wid; false if none does.
# (Searched again and again rather than with --sync, which stops with
# BadWindow when a window goes while it looks, as Wine's passing windows do.)
find_window() {
  local seconds=$1
  shift
  wid=""
  wait_for "$seconds" e2e_find "$@"
}
e2e_find() {
  wid=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1) || true
  [ -n "$wid" ]
}

# focus: gives $wid the focus, or fails (xdotool's --sync alone would wait
# for ever on a window that never takes it).
focus() { timeout 10 xdotool windowfocus --sync "$wid" || fail "the window did not take the focus"; }

geometry() { xdotool getwindowgeometry "$wid" | awk '/Geometry/ { print $2 }'; }
geometry_is() { [ "$(geometry)" = "$1" ]; }

# wait_geometry SIZE WHAT: fails unless the window's client area becomes
# SIZE within 10 s.
wait_geometry() {
  wait_for 10 geometry_is "$1" || fail "$2: the window is $(geometry), not $1"
}

# ---- pictures ----

# shoot OUT.png: the window $wid as it is on the screen.
shoot() { import -window "$wid" "png24:$1"; }

# Pixels that differ between two images, optionally in a region WxH+X+Y
# (cropped as they are read).
differing() {
  local a=$1 b=$2 region=${3:-}
  if [ -n "$region" ]; then
    a="$a[$region]"
    b="$b[$region]"
  fi
  compare -metric AE "$a" "$b" null: 2>&1 || true
}
same() { [ "$(differing "$@")" = 0 ]; }          # same A B [REGION]
differ_by() { [ "$(differing "$2" "$3" "${4:-}")" -ge "$1" ]; }  # differ_by N A B [REGION]: at least N pixels

# dark_pixels IMAGE REGION: how many pixels of REGION are dark (text).
dark_pixels() {
  /usr/bin/convert "$1" -crop "$2" +repage -threshold 30% -negate -format '%[fx:round(mean*w*h)]' info:
}

# wait_shot SECONDS OUT TEST...: shoots the window into OUT until TEST
# succeeds; false if it has not within SECONDS. OUT keeps the last shot.
wait_shot() {
  local seconds=$1 out=$2
  shift 2
  wait_for "$seconds" e2e_shoot_then "$out" "$@"
}
e2e_shoot_then() { shoot "$1" && "${@:2}"; }

# wait_match SECONDS OUT REFERENCE [REGION]: the window (or REGION of it)
# becomes the reference frame within SECONDS.
wait_match() { wait_shot "$1" "$2" same "$2" "$3" "${4:-}"; }

# ---- the headless driver and recordings ----

# A Unix path as a Windows program under Wine sees it (drive Z: is /).
win_path() { printf 'Z:%s' "${1//\//\\}"; }

# headless_frame DRIVER OUT DATA-DIR LINE...: the frame that DRIVER
# (tolvenar-headless, or tolvenar-headless.exe run by Wine) draws with seed 1
# and the best score in DATA-DIR after the script LINEs.
headless_frame() {
  local driver=$1 out=$2 data=$3
  shift 3
  if [[ $driver == *.exe ]]; then
    printf '%s\n' "$@" "frame $(win_path "$out")" | wine "$driver" --seed 1 --data-dir "$(win_path "$data")" >/dev/null 2>&1
  else
    printf '%s\n' "$@" "frame $out" | "$driver" --seed 1 --data-dir "$data" >/dev/null 2>&1
  fi || fail "$(basename "$driver") could not render $(basename "$out")"
}

# headless_picture DRIVER OUT DATA-DIR LANG LINE...: what a window shows
# (the frame with the pause or help band or the notice box over it) after
# the script LINEs, with seed 1 and the texts in LANG (ko, en).
headless_picture() {
  local driver=$1 out=$2 data=$3 lang=$4
  shift 4
  if [[ $driver == *.exe ]]; then
    printf '%s\n' "$@" "picture $(win_path "$out")" |
      wine "$driver" --seed 1 --lang "$lang" --data-dir "$(win_path "$data")" >/dev/null 2>&1
  else
    printf '%s\n' "$@" "picture $out" | "$driver" --seed 1 --lang "$lang" --data-dir "$data" >/dev/null 2>&1
  fi || fail "$(basename "$driver") could not render $(basename "$out")"
}

# ---- a board on the loopback ----

# board_tickets DATABASE: how many tickets the board on that SQLite file has
# been asked for (it counts each request before it answers); 0 while it
# cannot be read.
board_tickets() {
  python3 - "$1" <<'COUNT'
import sqlite3, sys
try:
    db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True, timeout=1)
    print(db.execute("SELECT COALESCE(SUM(hits), 0) FROM rate_hits WHERE kind = 'ticket'").fetchone()[0])
except sqlite3.Error:
    print(0)
COUNT
}
board_tickets_above() { [ "$(board_tickets "$1")" -gt "$2" ]; }  # board_tickets_above DATABASE N

# start_board BOARD_PROGRAM: the board on the loopback with an SQLite file
# in $work; its address goes to $url.
start_board() {
  step "a board on the loopback"
  "$1" --listen 127.0.0.1:0 --database "sqlite:$work/board.sqlite3" >"$work/board.out" 2>"$work/board.err" &
  e2e_server $!
  wait_for 20 e2e_board_up || fail "the board did not start: $(cat "$work/board.err")"
  url=$(sed -n 's|.*serving \(http://127.0.0.1:[0-9]*/\).*|\1|p' "$work/board.out")
}
e2e_board_up() { grep -q 'serving http://127.0.0.1:[0-9]*/' "$work/board.out"; }
json_field() { python3 -c 'import json, sys; print(json.load(sys.stdin)[sys.argv[1]])' "$1"; }

# record_challenge DRIVER OUT LINE...: a ticket from the board at $url, and
# the challenge game DRIVER plays on its seed from the script LINEs,
# recorded into OUT with the ticket beside it in OUT.ticket.
record_challenge() {
  local driver=$1 out=$2 seed
  shift 2
  curl -sf "${url}api/challenge" >"$work/ticket.json" || fail "no ticket from the board"
  seed=$(json_field seed <"$work/ticket.json")
  printf '%s\n' "$@" | "$driver" --seed "$seed" --record "$out" --challenge || fail "the driver recorded no challenge"
  json_field ticket <"$work/ticket.json" >"$out.ticket"
}

# recording_has FILE EVENT...: each EVENT (e.g. "down enter") is a line of
# the recording.
recording_has() {
  local file=$1 event
  shift
  for event in "$@"; do
    grep -q "^[0-9]* $event\$" "$file" || fail "the recording has no '$event'"
  done
}

# recording_end FILE: the recording ends with its digest; the period and the
# digest go to $end_period and $end_digest.
recording_end() {
  local line
  line=$(tail -n1 "$1")
  [[ "$line" =~ ^([0-9]+)\ end\ ([0-9a-f]{16})$ ]] || fail "the recording does not end with its digest: $line"
  end_period=${BASH_REMATCH[1]}
  end_digest=${BASH_REMATCH[2]}
}
