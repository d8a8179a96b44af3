#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts a hall-of-fame board with the web game on it, in one command: builds
# tolvenar-board (and the browser version, when build-web/site is missing),
# then serves the board on http://127.0.0.1:8080/ and the game at /play/.
#   tools/serve-board.sh [tolvenar-board options: --listen, --database, ...]
# Without --database the board is kept in $XDG_DATA_HOME/tolvenar/board.sqlite3.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh play board
jobs=$(nproc 2>/dev/null || echo 2)
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTOLVENAR_TESTS=OFF
fi
cmake --build build -j"$jobs" --target tolvenar-board |
  { grep --line-buffered -v -e '\] Built target ' -e '^Consolidate compiler generated dependencies' || true; }
if [ ! -f build-web/site/index.html ]; then
  tools/install-deps.sh web
  tools/build-web.sh
fi
exec build/board/tolvenar-board --site build-web/site "$@"
