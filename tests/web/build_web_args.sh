#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tools/build-web.sh's folders, absolute and relative, from the source tree
# and from elsewhere: cmake and emcmake are stand-ins that log where they ran
# and what they were asked, so no build happens.
set -euo pipefail
root=$(realpath "$(dirname "$0")/../..")
work=$(mktemp -d /tmp/tolvenar-build-web-args.XXXXXX)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin" "$work/elsewhere/sub"
for tool in cmake emcmake; do
  printf '#!/bin/sh\necho "$PWD|%s $*" >>"$LOG"\n' "$tool" >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done

# The folder that the word after FLAG names in the logged call matching
# PATTERN, as seen from where that call ran.
folder() {
  local line cwd word
  line=$(grep -m1 -e "$1" "$log") || { echo "(no call matching $1)"; return; }
  cwd=${line%%|*}
  word=$(sed -n "s/.*$2\([^ ]*\).*/\1/p" <<<"${line#*|}")
  (cd "$cwd" && realpath -m -- "$word")
}

failed=0
# where it is run | its arguments | the native build folder | the web build folder
while IFS='|' read -r cwd args native web; do
  log=$work/log
  : >"$log"
  # shellcheck disable=SC2086  # the arguments are words
  (cd "$cwd" && LOG=$log PATH="$work/bin:$PATH" "$root/tools/build-web.sh" $args >/dev/null)
  got="$(folder 'cmake --build .*--target tolvenar_glyph_atlas' '--build ') $(folder '|emcmake' '-B ')"
  got+=" $(folder '|emcmake' '-DTOLVENAR_GLYPH_ATLAS=') $(folder "cmake --build [^ ]* -j[0-9]*\$" '--build ')"
  want="$native $web $native/tools/glyphs/atlas.bin $web"
  if [ "$got" != "$want" ]; then
    printf 'FAIL: from %s with "%s":\n  got  %s\n  want %s\n' "$cwd" "$args" "$got" "$want" >&2
    failed=1
  fi
done <<CASES
$root||$root/build|$root/build-web
$work/elsewhere||$root/build|$root/build-web
$work/elsewhere|$work/elsewhere/native|$work/elsewhere/native|$root/build-web
$work/elsewhere|$work/elsewhere/native web|$work/elsewhere/native|$work/elsewhere/web
$work/elsewhere/sub|../native ../web|$work/elsewhere/native|$work/elsewhere/web
$root|build $work/web|$root/build|$work/web
CASES
exit $failed
