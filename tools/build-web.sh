#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser version into build-web/site (and the test driver into
# build-web/driver): first the native build's glyph atlas, then Emscripten.
#   tools/build-web.sh [NATIVE_BUILD_DIR [WEB_BUILD_DIR]]
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:-build}
web=${2:-build-web}
jobs=$(nproc 2>/dev/null || echo 2)

if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$native" -j"$jobs" --target tolvenar_glyph_atlas

# Debian's emcc finds its helper scripts' modules (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
stb=$(dirname "$(find /usr/include -name stb_image_write.h -print -quit)")
emcmake cmake -S . -B "$web" -DCMAKE_BUILD_TYPE=Release \
  -DTOLVENAR_GLYPH_ATLAS="$(pwd)/$native/tools/glyphs/atlas.bin" -DSTB_INCLUDE_DIR="$stb" >/dev/null
cmake --build "$web" -j"$jobs"
echo "The page is in $web/site; tools/serve-web.sh serves it."
