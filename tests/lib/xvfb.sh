# SPDX-License-Identifier: MIT
# What the tests that look at a window share; sourced, not run. They set
# $work (their scratch folder) first, and $wid before shoot.

# start_xvfb SIZE NAME: an X server with a SIZE (WIDTHxHEIGHT) screen; its
# display number goes to $work/NAME.display, its errors to $work/NAME.err.
# Sets xvfb_started_pid and exports DISPLAY; false if it did not start.
# (-noreset: a server that resets as its last client leaves now and then
# turns the next one away.)
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$work/$2.display" 2>"$work/$2.err" &
  xvfb_started_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/$2.display" ] && break
    sleep 0.1
  done
  [ -s "$work/$2.display" ] || return 1
  export DISPLAY=":$(head -n1 "$work/$2.display")"
}

# Pixels that differ between two images, optionally in a region WxH+X+Y.
differing() {
  local a=$1 b=$2 region=${3:-}
  if [ -n "$region" ]; then
    /usr/bin/convert "$a" -crop "$region" +repage "$work/crop_a.png"
    /usr/bin/convert "$b" -crop "$region" +repage "$work/crop_b.png"
    a=$work/crop_a.png
    b=$work/crop_b.png
  fi
  compare -metric AE "$a" "$b" null: 2>&1 || true
}

# shoot OUT.png: the window $wid as it is on the screen.
shoot() { import -window "$wid" "png24:$1"; }
