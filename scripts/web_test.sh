#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser edition and plays it end to end in headless Chromium.
# Screenshots go to the folder given (default: build/web/e2e-shots). The page
# is built into build/web/ (its page in build/web/site/; the suite's build
# makes it and says so with KORVALINT_WEB_BUILT=1) and the test's node
# modules go into build/web-node/ (KORVALINT_WEB_BUILD_DIR and
# KORVALINT_WEB_NODE_DIR choose others).
source "$(dirname "$0")/setup.sh"
install_packages $WEB_PACKAGES $WEB_TEST_PACKAGES
[ -n "${KORVALINT_WEB_BUILT:-}" ] || "$ROOT/web.sh" >/dev/null
web_node_modules
node "$ROOT/tests/web/e2e.mjs" "$WEB_BUILD/site" "$ROOT/content" "${1:-$WEB_BUILD/e2e-shots}"
