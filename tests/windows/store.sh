#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The high score through the Windows file functions: tolvenar-headless.exe
# under Wine saves at `close` into a folder prepared for each case, and the
# file must then read as expected (folders made, the file replaced whole with
# other lines kept, never lowered, a read-only file left alone, stale
# temporaries cleared, no temporary left behind; a new file's lines end in
# CRLF as Windows' own INI files do, an existing file keeps its own endings).
#
# usage: store.sh WINDOWS_HEADLESS WORK_DIR   (WINEPREFIX set up by run.sh)
set -euo pipefail

windows=$1
work=$2
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
win_path() { printf 'Z:%s' "${1//\//\\}"; }

# case NAME SUBFOLDER INITIAL-CONTENT|-  SAVED-VALUE  EXPECTED-CONTENT  [readonly|stale]
run_case() {
  local name=$1 sub=$2 initial=$3 value=$4 expected=$5 extra=${6:-}
  local dir="$work/$name/$sub" before=$failures
  mkdir -p "$work/$name"
  if [ "$initial" != "-" ]; then
    mkdir -p "$dir"
    printf '%b' "$initial" >"$dir/HighScore.ini"
  fi
  [ "$extra" = "stale" ] && printf 'half' >"$dir/HighScore.ini.tmp.0123456789abcdef"
  [ "$extra" = "readonly" ] && chmod a-w "$dir/HighScore.ini"
  local rc=0
  printf 'set highScore %s\nclose\n' "$value" |
    wine "$windows" --data-dir "$(win_path "$dir")" >/dev/null 2>"$work/$name.err" || rc=$?
  [ "$extra" = "readonly" ] && chmod u+w "$dir/HighScore.ini"
  [ "$rc" -eq 0 ] || fail "$name: the driver exited with $rc: $(cat "$work/$name.err")"
  if [ "$(od -An -c "$dir/HighScore.ini" 2>&1)" != "$(printf '%b' "$expected" | od -An -c)" ]; then
    fail "$name: HighScore.ini holds"$'\n'"$(cat -A "$dir/HighScore.ini" 2>&1)"$'\n'"instead of"$'\n'"$(printf '%b' "$expected" | cat -A)"
  fi
  local left
  left=$(find "$dir" -name 'HighScore.ini.tmp.*' | wc -l)
  [ "$left" -eq 0 ] || fail "$name: $left temporary files were left in $dir"
  if [ "$extra" = "readonly" ]; then
    grep -q "read-only" "$work/$name.err" || fail "$name: nothing said that the file is read-only"
  fi
  [ "$failures" -eq "$before" ] && echo "ok: $name"
  return 0
}

run_case made_folders "new/a/b" - 120 '[HighScore]\r\nScore=120\r\n'
run_case empty_file "d" '' 60 '[HighScore]\r\nScore=60\r\n'
run_case lf_kept "d" '[Other]\na=1\n' 60 '[Other]\na=1\n[HighScore]\nScore=60\n'
run_case others_kept "d" '; mine\r\n[Other]\r\nKeep=yes\r\n[HighScore]\r\nScore=50\r\nExtra=1\r\n' 120 \
  '; mine\r\n[Other]\r\nKeep=yes\r\n[HighScore]\r\nScore=120\r\nExtra=1\r\n'
run_case never_lower "d" '[HighScore]\nScore=900\n' 100 '[HighScore]\nScore=900\n'
run_case read_only "d" '[HighScore]\nScore=5\n' 300 '[HighScore]\nScore=5\n' readonly
run_case stale_temporary "d" '[HighScore]\nScore=7\n' 70 '[HighScore]\nScore=70\n' stale

exit $((failures > 0))
