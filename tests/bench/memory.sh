#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Where the desktop program's resident memory goes, idle at the start screen
# under Xvfb at 1x (sound through SDL's dummy driver):
#
#  1. by mapping, from /proc/PID/smaps after WAIT seconds: the program's own
#     file (code and the pictures and sounds built into it), the heap and
#     anonymous memory, the X shared-memory image, each family of libraries,
#     font files, fontconfig's caches, the soundfont;
#  2. the heap by what allocated it, from heaptrack (when installed): the
#     bytes still allocated after WAIT seconds, each call stack put in the
#     first part whose names it holds (fontconfig, FreeType, glyphs and
#     text, decoded pictures, canvases, the music stream, the synthesiser,
#     the audio device, the sound effects, SDL video and X11).
#
#   tests/bench/memory.sh [BUILD_DIR]     (default: build; Release with the tests if new)
#   MUSIC=ours|none|player                its own music (default), none, or a player's
#                                         BGM.mid (synthesised)
#   WAIT=10                               seconds before the figures are taken
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../lib/bench.sh
. "$root/tests/lib/bench.sh"
build=${1:-$root/build}
music=${MUSIC:-ours}
wait_s=${WAIT:-10}

need Xvfb xdotool python3
bench_build "$build" tolvenar
program=$build/platform/sdl/tolvenar

bench_work memory

# The folder the game runs in decides its music, as in idle_cpu.sh.
mkdir -p "$work/run" "$work/home"
case $music in
  ours) ;;
  none) mkdir -p "$work/bin" && cp "$program" "$work/bin/tolvenar" && program=$work/bin/tolvenar ;;
  player) player_music "$(dirname "$program")/BGM.mid" "$work/run/BGM.mid" ;;
  *) echo "memory.sh: MUSIC is ours, none or player, not '$music'" >&2; exit 2 ;;
esac

bench_xvfb xvfb 1280x800
export DISPLAY="$xvfb_display" SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/home" XDG_DATA_HOME="$work/home"
cd "$work/run"

# wait_window PID: until the program's window shows, then WAIT seconds.
wait_window() {
  timeout 30 xdotool search --sync --onlyvisible --pid "$1" >/dev/null 2>&1 ||
    { echo "memory.sh: no window appeared" >&2; cat "$work/err" >&2; exit 1; }
  sleep "$wait_s"
}

"$program" --scale 1 2>"$work/err" &
game_pid=$!
pids=("$game_pid")
wait_window "$game_pid"
cp "/proc/$game_pid/smaps" "$work/smaps"
rss=$(rss_kb "$game_pid")
kill -TERM "$game_pid"
wait "$game_pid" 2>/dev/null || true
pids=()

echo "The desktop program's resident memory, idle at the start screen at 1x, music: $music,"
echo "after $wait_s s; load average $(load_average)"
echo
echo "By mapping (/proc/PID/smaps; private is what no other process shared at that moment):"
echo
python3 - "$work/smaps" "$program" "$rss" <<'EOF'
import re, sys
smaps, program, rss_kb = sys.argv[1], sys.argv[2], int(sys.argv[3])
# (part, pattern on the mapping's name), first match wins.
parts = [
    ("the program: code and built-in pictures and sounds", re.escape(program) + "$"),
    ("heap and anonymous memory (malloc, thread stacks, buffers)", r"^(\[heap\]|\[anon:.*\]|)$"),
    ("the main thread's stack", r"^\[stack\]$"),
    ("X shared-memory image (the window surface)", r"^/SYSV[0-9a-f]+"),
    ("shared memory of other kinds (memfd, /dev/shm)", r"^(/memfd:|/dev/shm/)"),
    ("SDL2", r"/libSDL2-2\.0\.so"),
    ("SDL2_mixer", r"/libSDL2_mixer"),
    ("music decoding and synthesis libraries", r"/lib(vorbis|ogg|FLAC|mpg123|opus|modplug|xmp|gme|wavpack|sndfile|fluidsynth|instpatch|mad|sndio|asound|pulse|jack|pipewire|samplerate)"),
    ("X11 libraries", r"/lib(X|xcb|xkb|Xext|Xcursor|Xi|Xrandr|Xss|Xfixes|Xrender|Xau|Xdmcp|bsd|md)"),
    ("font and picture libraries", r"/lib(fontconfig|freetype|expat|png|brotli|z\.|bz2|harfbuzz|graphite)"),
    ("C and C++ runtime", r"/(libc\.|libm\.|libstdc\+\+|libgcc|ld-linux|libpthread|libdl|librt)"),
    ("font files", r"\.(ttf|otf|ttc|pfb)$"),
    ("fontconfig caches", r"fontconfig/.*\.cache-"),
    ("the soundfont", r"\.(sf2|sf3)$"),
    ("other libraries", r"\.so"),
    ("other mappings", r"."),
]
totals = {name: [0, 0] for name, _ in parts}
others = {}
name = ""
for line in open(smaps):
    head = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$", line)
    if head:
        name = head.group(1).strip()
        continue
    field = re.match(r"^(Rss|Private_Clean|Private_Dirty):\s+(\d+) kB", line)
    if not field:
        continue
    for part, pattern in parts:
        if re.search(pattern, name):
            break
    kb = int(field.group(2))
    totals[part][0 if field.group(1) == "Rss" else 1] += kb
    if part.startswith("other") and field.group(1) == "Rss" and kb:
        others[name] = others.get(name, 0) + kb
print("| part | resident MB | private MB |")
print("|---|---|---|")
for part, _ in parts:
    r, p = totals[part]
    if r:
        print(f"| {part} | {r / 1024:.2f} | {p / 1024:.2f} |")
print(f"| all (VmRSS {rss_kb / 1024:.1f}) | {sum(t[0] for t in totals.values()) / 1024:.2f} | "
      f"{sum(t[1] for t in totals.values()) / 1024:.2f} |")
if others:
    top = sorted(others.items(), key=lambda kv: -kv[1])[:6]
    print("\nThe largest of the other mappings: " + ", ".join(f"{n.rsplit('/', 1)[-1] or '(anonymous)'} {kb / 1024:.2f} MB" for n, kb in top))
EOF

if ! command -v heaptrack >/dev/null; then
  echo
  echo "(heaptrack is not installed, so the heap is not broken down: apt-get install heaptrack)"
  exit 0
fi
# heaptrack runs the program as its child; the figures are what is still
# allocated when the program is killed, that is its heap as it plays.
heaptrack -o "$work/heap" "$program" --scale 1 >"$work/heaptrack.log" 2>"$work/err" &
heaptrack_pid=$!
for _ in $(seq 100); do
  game_pid=$(ps -o pid= -o comm= --ppid "$heaptrack_pid" | awk '$2 == "tolvenar" { print $1 }' || true)
  [ -n "$game_pid" ] && pids=("$game_pid") && break
  sleep 0.1
done
[ -n "$game_pid" ] || { echo "memory.sh: the program did not start under heaptrack" >&2; cat "$work/heaptrack.log" >&2; exit 1; }
wait_window "$game_pid"
kill -KILL "$game_pid"
wait "$heaptrack_pid" 2>/dev/null || true
pids=()
data=$(ls "$work"/heap.* | head -n1)
heaptrack_print -f "$data" --flamegraph-cost-type leaked -F "$work/stacks" >"$work/summary" 2>&1
echo
echo "The heap by what allocated it (heaptrack, bytes still allocated after $wait_s s):"
echo
"$root/tests/bench/heap_parts.py" "$work/stacks"
grep -E "^peak heap memory|^peak RSS" "$work/summary" | sed 's/^/    /'
