#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The texts in English by --lang and by Language= in the settings, exactly
# as the headless driver draws them and differing from the Korean only in
# the prompt; F1's help shown and taken away again (F1, Escape); --lang
# kept out of the settings; a bad --lang or Language= told once, the game
# going on in the language it would have had.
set -euo pipefail
. "$(dirname "$0")/../lib/desktop.sh"
desktop_setup language "$@"
start_xvfb 1280x800 xvfb || fail "Xvfb did not start"
data="$work/headless-data"
for lang in ko en; do
  headless_picture "$headless" "$work/ref_$lang.png" "$data" "$lang" "tick 2"
  headless_picture "$headless" "$work/ref_help_$lang.png" "$data" "$lang" "tick 2" "tap 112"
done
prompt=953x30+0+60
differ_by 200 "$work/ref_ko.png" "$work/ref_en.png" "$prompt" || fail "the English start prompt is not drawn"
same "$work/ref_ko.png" "$work/ref_en.png" 953x60+0+0 && same "$work/ref_ko.png" "$work/ref_en.png" 953x300+0+90 ||
  fail "English changed the frame outside the prompt"

# run_in LANG NAME [ARGS...]: the game started with ARGS shows the start
# screen in LANG (shot into NAME.png), its messages alone in $err_file.
run_in() {
  local lang=$1 name=$2
  shift 2
  : >"$err_file"
  launch "$@"
  wait_match 10 "$work/$name.png" "$work/ref_$lang.png" ||
    fail "$name: the start screen is not the $lang one ($(differing "$work/$name.png" "$work/ref_$lang.png") pixels differ; see $work)"
}
told_once() {
  [ "$(grep -c -- "$1" "$err_file")" = 1 ] || fail "'$1' is not said once on standard error"
}

step "--lang en"
run_in en start_en --lang en
focus
xdotool key F1
wait_match 10 "$work/help_en.png" "$work/ref_help_en.png" ||
  fail "F1 did not show the help ($(differing "$work/help_en.png" "$work/ref_help_en.png") pixels differ)"
xdotool key F1
wait_match 10 "$work/back.png" "$work/ref_en.png" || fail "F1 again did not take the help away"
xdotool key F1
wait_match 10 "$work/help_en2.png" "$work/ref_help_en.png" || fail "F1 did not show the help a second time"
xdotool key Escape
wait_match 10 "$work/back2.png" "$work/ref_en.png" || fail "Escape did not take the help away"
stop_game TERM
if [ -f "$settings_file" ] && grep -qi '^ *Language' "$settings_file"; then
  fail "--lang, for one run, was kept in the settings"
fi

step "Korean help"
run_in ko start_ko
focus
xdotool key F1
wait_match 10 "$work/help_ko.png" "$work/ref_help_ko.png" || fail "F1 did not show the Korean help"
stop_game TERM

step "Language= in the settings, and --lang over it"
mkdir -p "$(dirname "$settings_file")"
printf '[Player]\nLanguage=en\n' >"$settings_file"
run_in en settings_en
stop_game TERM
run_in ko lang_over_settings --lang ko
stop_game TERM

step "bad values"
run_in en bad_lang --lang fr
told_once "--lang takes ko or en, not 'fr'"
stop_game TERM
printf '[Player]\nLanguage=xx\n' >"$settings_file"
cp "$settings_file" "$work/settings.before"
run_in ko bad_setting
told_once "the language is ko or en"
stop_game TERM
cmp -s "$settings_file" "$work/settings.before" || fail "the settings file with a bad Language= was changed"
