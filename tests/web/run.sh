#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser tests: builds the web version (tools/build-web.sh), installs
# puppeteer-core from the lock file, and runs tests/web/browser_test.mjs in
# headless Chromium against the files served on 127.0.0.1.
# TOLVENAR_SKIP_WEB=1 skips them, for quick local runs.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "${TOLVENAR_SKIP_WEB:-}" = 1 ]; then
  echo "Browser tests skipped (TOLVENAR_SKIP_WEB=1)."
  exit 0
fi

tools/install-deps.sh web
tools/build-web.sh build build-web

# npm ci starts from nothing every time; skip it when the lock file is the one installed.
if ! cmp -s tests/web/package-lock.json tests/web/node_modules/.installed-lock.json; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  cp tests/web/package-lock.json tests/web/node_modules/.installed-lock.json
fi

TOLVENAR_NATIVE_BUILD=build TOLVENAR_WEB_BUILD=build-web node --test tests/web/browser_test.mjs
