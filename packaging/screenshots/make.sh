#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Remakes the screenshots of the README and the AppStream metainfo from the
# game's own frames, played by the headless driver with a fixed seed, so the
# same build gives the same pictures:
#
#   packaging/screenshots/make.sh [TOLVENAR_HEADLESS] [OUTDIR]
#
# The frames are reduced to 256 colours (ImageMagick), which the eye cannot
# tell from the original and which makes them a third of the size.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
headless=${1:-$here/../../build/platform/headless/tolvenar-headless}
out=${2:-$here}
work=$(mktemp -d /tmp/tolvenar-shots.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Plays SCRIPT (standard input) and keeps its last frame as OUT.
shoot() {
  local name=$1
  { cat; echo "frame $work/$name.png"; } |
    "$headless" --seed 7 --data-dir "$work" >/dev/null
  /usr/bin/convert "$work/$name.png" -strip +dither -colors 256 \
    -define png:compression-level=9 "$out/$name.png"
  echo "$out/$name.png"
}

# Before the first game: the start prompt, the cannon at its place.
shoot start <<'SCRIPT'
tick 2
SCRIPT

# Well into the first stage: the barrel raised to 70 degrees, four balls
# fired to the right; the first has just blown up a fast war machine.
shoot playing <<'SCRIPT'
press enter
tap right
press up
tick 40
release up
tick 2070
tap space
tick 70
tap space
tick 50
tap space
tick 30
tap space
tick 53
SCRIPT
