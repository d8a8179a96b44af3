#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Serves the browser version on 127.0.0.1 and prints its address.
#   tools/serve-web.sh [PORT [FOLDER]]     (defaults: 8080, build-web/site)
# FOLDER is taken from where it is run; the default is in the source tree.
set -euo pipefail
port=${1:-8080}
site=$(realpath -m -- "${2:-$(dirname "$0")/../build-web/site}")
if [ ! -f "$site/index.html" ]; then
  echo "serve-web: $site/index.html is missing; build it with tools/build-web.sh" >&2
  exit 1
fi
echo "Tolvenar: http://127.0.0.1:$port/  (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
