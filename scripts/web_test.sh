#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser edition and plays it end to end in headless Chromium.
# Screenshots go to the folder given (default: build-web/e2e-shots).
source "$(dirname "$0")/setup.sh"
install_packages $WEB_PACKAGES $WEB_TEST_PACKAGES
"$ROOT/web.sh" >/dev/null
cd "$ROOT/tests/web"
if [ ! -d node_modules/playwright-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
node e2e.mjs "$WEB_BUILD" "$ROOT/content" "${1:-$WEB_BUILD/e2e-shots}"
