# SPDX-License-Identifier: MIT
# What the steps in tests/desktop_e2e share: the real desktop program played
# under an X server of the step's own, with its own data, settings and sound
# track; sourced, not run.
#
# Every step takes the same arguments:
#   TOLVENAR TOLVENAR_HEADLESS CLOSE_WINDOW_HELPER STUCK_AUDIO_LIBRARY BGM.MID
# KEEP_E2E=1 keeps a step's folder (screenshots, sound track, messages).

# shellcheck source=e2e.sh
. "$(dirname "${BASH_SOURCE[0]}")/e2e.sh"

# desktop_setup NAME ARGS...: the arguments above, a scratch folder, and the
# environment the program runs in: X11 (never SDL's invisible fallback), the
# sound written to $work/audio.raw, data and settings in the folder.
desktop_setup() {
  e2e_setup "desktop-$1"
  program=$2
  headless=$3
  close_window=$4
  stuck_audio=$(realpath "$5")
  music_file=$6
  export SDL_VIDEODRIVER=x11
  export SDL_AUDIODRIVER=disk
  export SDL_DISKAUDIOFILE="$work/audio.raw"
  export XDG_DATA_HOME="$work/data"
  export XDG_CONFIG_HOME="$work/config"
  unset TOLVENAR_STATS
  settings_file="$XDG_CONFIG_HOME/tolvenar/settings.ini"
  score_file="$XDG_DATA_HOME/tolvenar/HighScore.ini"
  track_file="$work/audio.raw"
  err_file="$work/game.err"
  err_noise='^CRITICAL'
  game_pid=""
  # A copy of the program in a folder of its own, run from another, so that
  # no music is found and the sound track holds only the effects.
  mkdir -p "$work/bin" "$work/run" "$work/data/tolvenar"
  cp "$program" "$work/bin/tolvenar"
  # The board's HTTP module goes with it, as an install puts it beside.
  local module
  module=$(dirname "$program")/tolvenar-http.so
  if [ -f "$module" ]; then
    cp "$module" "$work/bin/"
  fi
}

# launch [ARGS...]: starts the copy and waits for its window ($wid).
launch() {
  (cd "$work/run" && exec "$work/bin/tolvenar" "$@" 2>>"$err_file") &
  game_pid=$!
  e2e_track "$game_pid"
  find_window 20 --name '^Tolvenar$' || fail "no window named Tolvenar appeared"
}

# stop_game SIGNAL: sends SIGNAL and waits for the end ($exit_code).
stop_game() {
  kill "-$1" "$game_pid"
  wait_gone "$game_pid"
}

# reference OUT.png SCRIPT-LINES...: the headless driver's frame.
reference() {
  local out=$1
  shift
  headless_frame "$headless" "$out" "$work/headless-data" "$@"
}

# ---- the sound track (SDL's disk driver: 16-bit stereo at 44100 Hz) ----

track_size() { stat -c %s "$track_file" 2>/dev/null || echo 0; }
track_end() { echo $(($(track_size) / 4 * 4)); }
track_reaches() { [ "$(track_size)" -ge "$1" ]; }
bytes_of() { awk -v s="$1" 'BEGIN { printf "%d", s * 44100 * 4 }'; }

# rms OFFSET BYTES: RMS amplitude (0..1) of a stretch of the track.
rms() {
  tail -c +"$(($1 + 1))" "$track_file" | head -c "$2" >"$work/stretch.raw"
  sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/stretch.raw" -n stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'
}

# rms_ahead SECONDS: RMS of the next SECONDS of the track, once written.
rms_ahead() {
  local from bytes
  from=$(track_end)
  bytes=$(bytes_of "$1")
  wait_for 10 track_reaches $((from + bytes)) || true
  rms "$from" "$bytes"
}

heard() { awk -v r="$1" 'BEGIN { exit !(r > 0.01) }'; }
silent() { awk -v r="$1" 'BEGIN { exit !(r < 0.0005) }'; }
