#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages Tolvenar needs, by purpose:
#
#   tools/install-deps.sh [PURPOSE...]
#     play   building and playing (the default)
#     test   play, and what the tests and the Debian package add
#     web    the browser build and its tests
#     windows  the Windows build (mingw-w64) and Wine to test it in
#     board  the hall-of-fame server (tolvenar-board) and its database tests
#
# Quick when everything is there: apt only runs for packages that are missing.
set -euo pipefail

PACKAGES=()

# One function per purpose; each adds its packages to PACKAGES.
deps_play() {
  PACKAGES+=(
    cmake g++ make pkg-config
    libsdl2-dev libsdl2-mixer-dev libfontconfig-dev libfreetype-dev libpng-dev libstb-dev
    fonts-unfonts-core timgm6mb-soundfont
    fluidsynth vorbis-tools  # the build renders the music into BGM.ogg
    libcpp-httplib-dev libssl-dev nlohmann-json3-dev  # --board, playing for a hall of fame (https too)
  )
}

deps_test() {
  deps_play
  PACKAGES+=(
    libgtest-dev libbenchmark-dev libx11-dev fonts-nanum
    xvfb xauth xdotool x11-utils jwm imagemagick sox valgrind
    desktop-file-utils appstream dpkg-dev file man-db lintian
  )
}

# The browser build (tools/build-web.sh) and its tests (tests/web/run.sh):
# Emscripten, FluidSynth and oggenc for the music, Chromium to test in.
# puppeteer-core comes from npm (tests/web/package-lock.json).
deps_web() {
  PACKAGES+=(emscripten fluidsynth vorbis-tools chromium)
  command -v npm >/dev/null || PACKAGES+=(npm)
}

# The Windows programs, cross-built with mingw-w64 and tested under Wine
# (tests/windows/run.sh, which also needs `test`): about 170 MB to download.
deps_windows() {
  PACKAGES+=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64)
}

# The board server: HTTP, JSON, SQLite, libpq and libcrypto for the ticket
# signatures; PostgreSQL itself for the tests that run two servers on one
# database, and openssl to make the https tests' certificates.
deps_board() {
  PACKAGES+=(libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libssl-dev postgresql openssl)
}

for purpose in "${@:-play}"; do
  if ! declare -F "deps_$purpose" >/dev/null; then
    echo "install-deps.sh: unknown purpose '$purpose'; known: $(declare -F | sed -n 's/^declare -f deps_//p' | tr '\n' ' ')" >&2
    exit 2
  fi
  "deps_$purpose"
done

# One dpkg-query for all of them; a package it does not know is missing too.
declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
SUDO=()
[ "$(id -u)" -ne 0 ] && SUDO=(sudo)
"${SUDO[@]}" apt-get update
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
  -o DPkg::Lock::Timeout=600 "${missing[@]}"
