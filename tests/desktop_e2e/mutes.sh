#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# M mutes the music and N the effects (the shot is heard with the music
# muted, and not once the effects are); both are kept in settings.ini and
# stay muted across a restart.
set -euo pipefail
. "$(dirname "$0")/../lib/desktop.sh"
desktop_setup mutes "$@"
start_xvfb 1280x800 xvfb || fail "Xvfb did not start"
cp "$music_file" "$work/bin/" || fail "no BGM.mid to play"

music_heard() { level=$(rms_ahead 0.25) && heard "$level"; }
music_silent() { level=$(rms_ahead 0.25) && silent "$level"; }
mutes_kept() { grep -q '^Music=off' "$settings_file" && grep -q '^Effects=off' "$settings_file"; }

step "muting the music"
launch
level=0
# The soundfont loads on a thread of its own.
wait_for 20 music_heard || fail "the music never played (RMS $level)"
focus
xdotool key m
wait_for 10 music_silent || fail "M did not mute the music (RMS $level)"
level=$(rms_ahead 1)
silent "$level" || fail "M did not keep the music muted (RMS $level)"
xdotool key space
level=$(rms_ahead 1)
heard "$level" || fail "with the music muted the shot is silent (RMS $level)"
echo "RMS of the shot with the music muted: $level"

step "muting the effects"
xdotool key n
sleep 0.3
xdotool key space
level=$(rms_ahead 1)
silent "$level" || fail "N did not mute the effects (RMS $level)"
# The settings are written half a second after a change.
wait_for 10 mutes_kept || fail "the mutes were not kept in $settings_file"
stop_game TERM

step "the mutes after a restart"
launch
sleep 2  # time for the music to start, were it not muted
level=$(rms_ahead 1)
silent "$level" || fail "after a restart the music is not muted (RMS $level)"
stop_game TERM
