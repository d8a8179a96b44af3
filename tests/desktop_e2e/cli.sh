#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The command line and a missing display, no window needed: --help and
# --version, bad options refused with code 2 and named, and without a
# display a message that says what to do.
set -euo pipefail
. "$(dirname "$0")/../lib/desktop.sh"
desktop_setup cli "$@"

step "command line"
"$program" --help >"$work/help.txt"
grep -q '^usage: tolvenar' "$work/help.txt" || fail "--help prints no usage"
for word in --scale --fullscreen --no-music --no-sound --lang --version F1 F11 Alt+Enter Pause gamepad settings.ini; do
  grep -q -- "$word" "$work/help.txt" || fail "--help does not mention $word"
done
"$program" --version | grep -q '^tolvenar [0-9]' || fail "--version prints no version"
for args in "--bogus" "--scale 0"; do
  rc=0
  # shellcheck disable=SC2086
  "$program" $args 2>"$work/arg.err" >/dev/null || rc=$?
  [ "$rc" -eq 2 ] || fail "'$args' exits with $rc, not 2"
  grep -q -- "${args% *}" "$work/arg.err" || fail "'$args' is not named on standard error"
done

step "no display"
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$program" 2>"$work/nodisplay.err" || rc=$?
[ "$rc" -ne 0 ] || fail "without a display the program exits with 0"
grep -q "xvfb-run" "$work/nodisplay.err" || fail "without a display the message does not say what to do"
