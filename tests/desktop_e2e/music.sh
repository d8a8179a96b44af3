#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Our own music is streamed from its rendering beside it (the file stays
# open while it plays); a player's own BGM.mid (ours with a changed title,
# in the current folder, found first) is synthesised even with the rendering
# of ours at hand; a damaged or cut-off rendering leaves our music to the
# synthesiser. Skipped when the build rendered no BGM.ogg.
set -euo pipefail
. "$(dirname "$0")/../lib/desktop.sh"
desktop_setup music "$@"
music_dir=$(dirname "$program")
if [ ! -f "$music_dir/BGM.ogg" ]; then
  echo "(no BGM.ogg beside $program: the music was not rendered, the streamed music is not checked)"
  exit 0
fi
start_xvfb 1280x800 xvfb || fail "Xvfb did not start"

# play_music NAME FOLDER-OF-PROGRAM CURRENT-FOLDER: plays until a second of
# music is heard; sets streamed (whether BGM.ogg was open meanwhile).
play_music() {
  local name=$1 from level=0
  track_file="$work/music/$name.raw"
  err_file="$work/music/$name.err"
  : >"$err_file"
  (cd "$3" && SDL_DISKAUDIOFILE="$track_file" exec "$2/tolvenar" 2>"$err_file") &
  game_pid=$!
  e2e_track "$game_pid"
  # The synthesiser loads its soundfont on a thread of its own: the music
  # may start late on a busy machine. Each second of the track is tried.
  for from in 1 2 3 4 5 6 7 8 9 10; do
    wait_for 20 track_reaches "$(bytes_of $((from + 1)))" || break
    level=$(rms "$(bytes_of "$from")" "$(bytes_of 1)")
    heard "$level" && break
  done
  streamed=no
  ls -l "/proc/$game_pid/fd" 2>/dev/null | grep -q 'BGM\.ogg$' && streamed=yes
  stop_game TERM
  grep -q "no music" "$err_file" && fail "$name: $(grep 'no music' "$err_file")"
  heard "$level" || fail "$name: no music heard (RMS $level)"
  echo "$name: RMS of second $from: $level, rendering streamed: $streamed"
}

step "the music: ours streamed, a player's synthesised"
mkdir -p "$work/music/ours" "$work/music/broken" "$work/music/player"
cp "$program" "$music_dir/BGM.mid" "$music_dir/BGM.ogg" "$work/music/ours/"
cp "$program" "$music_dir/BGM.mid" "$work/music/broken/"
head -c 5000 /dev/urandom >"$work/music/broken/BGM.ogg"
sed 's/Iron Wheels/Iron Wheelz/' "$music_dir/BGM.mid" >"$work/music/player/BGM.mid"
cmp -s "$music_dir/BGM.mid" "$work/music/player/BGM.mid" && fail "the player's BGM.mid is the same as ours"
play_music ours "$work/music/ours" "$work/music/ours"
[ "$streamed" = yes ] || fail "our own BGM.mid was not streamed from BGM.ogg"
play_music player "$work/music/ours" "$work/music/player"
[ "$streamed" = no ] || fail "a player's BGM.mid was not synthesised"
play_music broken "$work/music/broken" "$work/music/broken"
grep -q "cannot play ./BGM.ogg.*synthesising ./BGM.mid instead" "$work/music/broken.err" ||
  fail "a damaged BGM.ogg was not reported: $(cat "$work/music/broken.err")"

step "a cut-off rendering"
# Cut off after its first pages, it still opens as Ogg Vorbis.
mkdir -p "$work/music/cut"
cp "$program" "$music_dir/BGM.mid" "$work/music/cut/"
head -c 4500 "$music_dir/BGM.ogg" >"$work/music/cut/BGM.ogg"
play_music cut "$work/music/cut" "$work/music/cut"
[ "$streamed" = no ] || fail "a cut-off BGM.ogg was streamed"
grep -q "cannot play ./BGM.ogg (it is cut off .*synthesising ./BGM.mid instead" "$work/music/cut.err" ||
  fail "a cut-off BGM.ogg was not reported: $(cat "$work/music/cut.err")"
