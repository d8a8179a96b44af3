#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing Tolvenar need.
# Quick when everything is there: apt only runs for packages that are missing.
#   tools/install-deps.sh          the desktop game, its tools and tests
#   tools/install-deps.sh --web    those, and the browser build and its tests
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config
  libsdl2-dev libsdl2-mixer-dev libfontconfig-dev libfreetype-dev libpng-dev libstb-dev
  libgtest-dev libbenchmark-dev libx11-dev
  fonts-unfonts-core fonts-nanum timgm6mb-soundfont
  xvfb xauth xdotool x11-utils imagemagick sox valgrind
)

# The browser build (tools/build-web.sh) and its tests (tests/web/run.sh):
# Emscripten, FluidSynth and oggenc for the music, Chromium to test in.
# puppeteer-core comes from npm (tests/web/package-lock.json).
WEB_PACKAGES=(
  emscripten fluidsynth vorbis-tools chromium
)
if [ "${1:-}" = --web ]; then
  PACKAGES+=("${WEB_PACKAGES[@]}")
  command -v npm >/dev/null || PACKAGES+=(npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
SUDO=()
[ "$(id -u)" -ne 0 ] && SUDO=(sudo)
"${SUDO[@]}" apt-get update
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
  -o DPkg::Lock::Timeout=600 "${missing[@]}"
