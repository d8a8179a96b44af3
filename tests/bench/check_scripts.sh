#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A cheap check of the measuring scripts, run by ctest: each parses, and the
# shared helpers that make their tables give the right figures. It measures
# nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
status=0
for script in "$here"/*.sh "$root/tests/lib/bench.sh"; do
  bash -n "$script" || { echo "check_scripts.sh: $script does not parse" >&2; status=1; }
done
for script in "$here"/*.py; do
  python3 -c 'import ast, sys; ast.parse(open(sys.argv[1]).read())' "$script" ||
    { echo "check_scripts.sh: $script does not parse" >&2; status=1; }
done
if command -v node >/dev/null; then
  node --check "$here/web/bench.mjs" || { echo "check_scripts.sh: web/bench.mjs does not parse" >&2; status=1; }
fi

# shellcheck source=../lib/bench.sh
. "$root/tests/lib/bench.sh"
work=$(mktemp -d /tmp/tolvenar-check-scripts.XXXXXX)
trap 'rm -rf "$work"' EXIT
expect() {  # expect WHAT GOT WANTED
  [ "$2" = "$3" ] || { echo "check_scripts.sh: $1 gave '$2', not '$3'" >&2; status=1; }
}
printf '3\n1\n2\n' >"$work/odd"
printf '10\n1.5\n2\n4\n' >"$work/even"
: >"$work/empty"
expect "stats of 3 1 2" "$(stats "$work/odd")" "2 1 3"
expect "stats of 10 1.5 2 4 (sorted as numbers)" "$(stats "$work/even")" "3 1.5 10"
expect "stats of nothing" "$(stats "$work/empty")" "- - -"
expect "stats of a missing file" "$(stats "$work/missing")" "- - -"
printf '3000000000 12 3\n' >"$work/task1"
printf '5 0 0\n' >"$work/task2"
expect "CPU time past 2^31 ns" "$(sum_first "$work/task1" "$work/task2")" "3000000005"
expect "CPU time of a process that is gone" "$(cpu_ns 0)" "0"
expect "CPU % of 2 s over 10 s" "$(cpu_percent 3000000000 1000000000 10)" "20.000"
expect "millions" "$(mi 12345678)" "12.3 M"
expect "millions to 3 decimals" "$(mi_decimals=3 mi 12345678)" "12.346 M"
expect "ratio 3 2" "$(ratio 3 2)" "1.50×"
expect "ratio against 0" "$(ratio 3 0)" "–"
expect "ratio of a missing figure" "$(ratio - 2)" "–"
# The heap's parts, each stack where it belongs: the soundfont loads through
# Mix_EachSoundFont, which names a font but is the synthesiser's.
cat >"$work/stacks" <<'STACKS'
main;GameCreate();PrepareText(char const*);(anonymous namespace)::EnsureFont(); 2097152
start_thread;LoadAndPlayMusic(void*);Mix_LoadMUSType_RW;Mix_EachSoundFont;fluid_synth_sfload;0x7f40; 3145728
start_thread;LoadAndPlayMusic(void*);Mix_LoadMUSType_RW;0x7f40acf8edd0; 1048576
main;PrepareText(char const*);EnsureFont();OpenGlyphSource(int);FcInitLoadConfigAndFonts; 524288
not a stack line
STACKS
expect "heap parts" "$("$here/heap_parts.py" "$work/stacks" | grep -v -e '^| part' -e '^|---')" \
"| fontconfig (configuration, font list, matching) | 0.50 |
| the synthesiser and its soundfont (a player's BGM.mid) | 3.00 |
| the game's font data, glyphs and texts | 2.00 |
| the music (the BGM.ogg stream, or the MIDI file) | 1.00 |
| all | 6.50 |"
exit $status
