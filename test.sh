#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up, builds and runs every test: a release build, then the same tests
# under the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh test board
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTOLVENAR_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The Windows programs, cross-built and tested under Wine against the Linux
# driver. TOLVENAR_SKIP_WINDOWS=1 leaves them out of a quick local run.
if [ "${TOLVENAR_SKIP_WINDOWS:-}" = "1" ]; then
  echo "Skipping the Windows tests (TOLVENAR_SKIP_WINDOWS=1)."
else
  board=""
  [ -x build/board/tolvenar-board ] && board=build/board/tolvenar-board
  tests/windows/run.sh build/platform/headless/tolvenar-headless ${board:+"$board"}
fi

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVENAR_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
# The PostgreSQL load test runs once, in the release build.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE 'desktop|postgres'

# The browser version in headless Chromium (TOLVENAR_SKIP_WEB=1 skips it).
tests/web/run.sh

echo "All tests passed."
