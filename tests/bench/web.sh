#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser version: its page's main-thread CPU idle and played and its
# first frame in headless Chromium, against an empty animation loop and a
# page that puts a 953 x 390 ImageData every frame (tests/bench/web/*.html;
# the measuring is tests/bench/web/bench.mjs), then the size of each part of
# the bundle, the wasm split into code and data.
#
#   tests/bench/web.sh [NATIVE_BUILD [WEB_BUILD]]   (default: build build-web; built if missing)
#   RUNS=3 SECONDS_EACH=20 tests/bench/web.sh        runs and seconds per page (default 3 x 20)
#   BEFORE=DIR tests/bench/web.sh                     also the page of another build (its site folder,
#                                                     e.g. an older one) idle, in the same runs
# Needs tools/install-deps.sh web; puppeteer-core is installed from
# tests/web/package-lock.json as tests/web/run.sh does.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../lib/bench.sh
. "$root/tests/lib/bench.sh"
native=${1:-build}
web=${2:-build-web}
runs=${RUNS:-3}
seconds=${SECONDS_EACH:-20}
cd "$root"

need node npm python3 chromium
[ -f "$web/site/tolvenar.wasm" ] || tools/build-web.sh "$native" "$web" >/dev/null
if ! cmp -s tests/web/package-lock.json tests/web/node_modules/.installed-lock.json; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  cp tests/web/package-lock.json tests/web/node_modules/.installed-lock.json
fi

bench_work webbench
mkdir -p "$work/www"
ln -s "$root/$web/site" "$work/www/site"
ln -s "$root/tests/bench/web" "$work/www/floor"
before=""
if [ -n "${BEFORE:-}" ]; then
  before=$(realpath -- "$BEFORE")
  [ -f "$before/tolvenar.wasm" ] || { echo "web.sh: no tolvenar.wasm in BEFORE=$BEFORE" >&2; exit 2; }
  ln -s "$before" "$work/www/before"
fi
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/www" >"$work/server.log" 2>&1 &
servers+=("$!")
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/server.log" | head -n1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "web.sh: the web server did not start" >&2; cat "$work/server.log" >&2; exit 1; }

node tests/bench/web/bench.mjs "http://127.0.0.1:$port" "$runs" "$seconds" ${before:+before}

for site in "$web/site" ${before:+"$before"}; do
echo
echo "The bundle ($site), each part:"
echo
python3 - "$site" <<'EOF'
import os, sys
site = sys.argv[1]

def leb(data, i):
    value = shift = 0
    while True:
        b = data[i]
        i += 1
        value |= (b & 0x7F) << shift
        shift += 7
        if b < 0x80:
            return value, i

# The wasm's sections by kind: code (10), data (11), the rest.
def wasm_parts(path):
    data = open(path, 'rb').read()
    parts = {'code': 0, 'data': 0, 'the rest': 0}
    i = 8
    while i < len(data):
        kind = data[i]
        size, j = leb(data, i + 1)
        parts['code' if kind == 10 else 'data' if kind == 11 else 'the rest'] += size + (j - i)
        i = j + size
    return parts

rows = []
for name in sorted(os.listdir(site)):
    path = os.path.join(site, name)
    if os.path.isfile(path):
        rows.append((name, os.path.getsize(path)))
total = sum(s for _, s in rows)
print('| file | KB | share |')
print('|---|---|---|')
for name, size in sorted(rows, key=lambda r: -r[1]):
    print(f'| {name} | {size / 1024:.1f} | {100 * size / total:.1f} % |')
    if name.endswith('.wasm'):
        for part, n in wasm_parts(os.path.join(site, name)).items():
            print(f'| {name}: {part} | {n / 1024:.1f} | {100 * n / total:.1f} % |')
print(f'| all | {total / 1024:.1f} | |')
EOF
done
