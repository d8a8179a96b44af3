#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The same game on both systems: every scenario script, with its seed, run
# through the Linux driver and through tolvenar-headless.exe under Wine must
# print the same bytes (state, events). Then the pictures and sounds the
# .exe carries as resources must be the very files they were made from.
#
# usage: determinism.sh LINUX_HEADLESS WINDOWS_HEADLESS WORK_DIR
# (WINEPREFIX set up by run.sh)
set -euo pipefail

linux=$1
windows=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
resources=$(cd "$here/../../resources" && pwd)

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A Unix path as the Windows program sees it (Wine's drive Z: is /).
win_path() { printf 'Z:%s' "${1//\//\\}"; }

mkdir -p "$work/scripts"
cp "$here"/scenarios/*.txt "$work/scripts/"
awk -v commands=3000 -f "$here/long_play.awk" >"$work/scripts/long_play.txt"

for script in "$work"/scripts/*.txt; do
  name=$(basename "$script" .txt)
  seed=$(sed -n 's/^# seed: *//p' "$script" | head -n1)
  [ -n "$seed" ] || { fail "$name has no '# seed: N' line"; continue; }
  mkdir -p "$work/$name/linux" "$work/$name/windows"
  "$linux" --seed "$seed" --data-dir "$work/$name/linux" <"$script" >"$work/$name/linux.out" 2>"$work/$name/linux.err" ||
    fail "$name: the Linux driver failed: $(cat "$work/$name/linux.err")"
  wine "$windows" --seed "$seed" --data-dir "$(win_path "$work/$name/windows")" <"$script" \
    >"$work/$name/windows.out" 2>"$work/$name/windows.err" ||
    fail "$name: tolvenar-headless.exe failed: $(cat "$work/$name/windows.err")"
  lines=$(wc -l <"$work/$name/linux.out")
  if cmp -s "$work/$name/linux.out" "$work/$name/windows.out"; then
    echo "same: $name ($lines lines)"
  else
    fail "$name: the outputs differ; first difference:"
    diff <(tr ',' '\n' <"$work/$name/linux.out") <(tr ',' '\n' <"$work/$name/windows.out") | head -n 8 >&2 || true
  fi
done

# Recordings through the Windows driver: a golden game plays back to its
# digest, and a 75-byte file that claims a game of years is refused at once.
golden="$here/../replays/long.replay"
wine "$windows" --replay "$(win_path "$golden")" >"$work/golden.out" 2>"$work/golden.err" ||
  fail "tolvenar-headless.exe does not play long.replay back: $(cat "$work/golden.err")"
grep -q "digest $(sed -n 's/^[0-9]* end //p' "$golden")" "$work/golden.out" ||
  fail "long.replay's digest on Windows: $(cat "$work/golden.out")"
printf 'tolvenar-replay 1\nprogram 1.0.0\nseed 1\nhighscore 0\n999999999999 down enter\n' >"$work/far.replay"
rc=0
timeout 120 wine "$windows" --replay "$(win_path "$work/far.replay")" >/dev/null 2>"$work/far.err" || rc=$?
[ "$rc" = 2 ] && grep -q "24 hours of play" "$work/far.err" ||
  fail "a recording past the limit on Windows: exit $rc, $(cat "$work/far.err")"
[ "$failures" -eq 0 ] && echo "same: recordings on Windows play back, and are refused past the limit"

# The resources inside the .exe, written back out by the driver.
commands=""
for slot in $(seq 0 35); do commands+="sprite $slot $(win_path "$work/res/sprite_$slot.bmp")"$'\n'; done
commands+="wave 137 $(win_path "$work/res/wave_137.wav")"$'\n'"wave 138 $(win_path "$work/res/wave_138.wav")"$'\n'
mkdir -p "$work/res"
printf '%s' "$commands" | wine "$windows" --data-dir "$(win_path "$work/res")" >/dev/null 2>"$work/res.err" ||
  fail "writing the resources out failed: $(cat "$work/res.err")"
slot=0
while read -r file; do
  cmp -s "$resources/$file" "$work/res/sprite_$slot.bmp" || fail "picture $((101 + slot)) in the .exe is not $file"
  slot=$((slot + 1))
done < <(sed -n 's/^TOLVENAR_PICTURE([0-9]*, *[A-Z0-9_]*, *"\([^"]*\)".*/\1/p' "$resources/resource_list.h")
[ "$slot" -eq 36 ] || fail "resource_list.h names $slot pictures, not 36"
cmp -s "$resources/sounds/fire.wav" "$work/res/wave_137.wav" || fail "wave 137 in the .exe is not sounds/fire.wav"
cmp -s "$resources/sounds/land.wav" "$work/res/wave_138.wav" || fail "wave 138 in the .exe is not sounds/land.wav"
[ "$failures" -eq 0 ] && echo "same: the 36 pictures and 2 sounds in the .exe"

exit $((failures > 0))
