#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser version into build-web/site (and the test driver into
# build-web/driver): first the native build's glyph atlas, then Emscripten.
#   tools/build-web.sh [NATIVE_BUILD_DIR [WEB_BUILD_DIR]]
# Folders given are taken from where it is run, absolute or relative; the
# defaults are build and build-web in the source tree.
set -euo pipefail
root=$(realpath -m -- "$(dirname "$0")/..")
native=$(realpath -m -- "${1:-$root/build}")
web=$(realpath -m -- "${2:-$root/build-web}")
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)

if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$native" -j"$jobs" --target tolvenar_glyph_atlas

# Debian's emcc finds its helper scripts' modules (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
stb=$(dirname "$(find /usr/include -name stb_image_write.h -print -quit)")
emcmake cmake -S . -B "$web" -DCMAKE_BUILD_TYPE=Release \
  -DTOLVENAR_GLYPH_ATLAS="$native/tools/glyphs/atlas.bin" -DSTB_INCLUDE_DIR="$stb" >/dev/null
cmake --build "$web" -j"$jobs"
echo "The page is in $web/site; tools/serve-web.sh serves it."
