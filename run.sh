#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds and starts the game: ./run.sh [--help | --version]
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh play
jobs=$(nproc 2>/dev/null || echo 2)
# A new build tree leaves the tests out, which need more than playing does;
# ./test.sh turns them on, and the tree keeps what it was given.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTOLVENAR_TESTS=OFF
fi
# The game and the headless driver: all that `cmake --install build` puts
# down. Show what is being compiled, not the targets already up to date.
cmake --build build -j"$jobs" --target tolvenar tolvenar-headless |
  { grep --line-buffered -v -e '\] Built target ' -e '^Consolidate compiler generated dependencies' || true; }
exec build/platform/sdl/tolvenar "$@"
