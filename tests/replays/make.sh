#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Records the golden replays again by playing them with bot.py through the
# headless driver. Run it after a deliberate change to the rules or the
# timing, and commit the new recordings with that change.
#
# usage: tests/replays/make.sh [TOLVENAR_HEADLESS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
headless=${1:-$here/../../build/platform/headless/tolvenar-headless}
bot=$here/bot.py

# 22 s: a few hits from a best score of 1500, then the window is closed mid-game.
python3 "$bot" "$headless" "$here/short.replay" --seed 5 --high-score 1500 --plan quit@3
# 6 min: up to stage 17, where vehicles come every 200 ms, then a game over.
python3 "$bot" "$headless" "$here/long.replay" --seed 11 --plan 17
# 6 min: three games, each ended by a game over and restarted; arrows held
# into the notice are let go inside it.
python3 "$bot" "$headless" "$here/restarts.replay" --seed 9 --plan lose 3 2

for f in "$here"/*.replay; do "$headless" --replay "$f"; done
