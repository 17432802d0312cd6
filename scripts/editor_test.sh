#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser edition and tests its quiz editor in headless Chromium
# against the native tools of the build directory given (default: build/).
source "$(dirname "$0")/setup.sh"
install_packages $WEB_PACKAGES $WEB_TEST_PACKAGES
"$ROOT/web.sh" >/dev/null
web_node_modules
node "$ROOT/tests/web/editor.mjs" "$WEB_BUILD" "${1:-$BUILD}" "${2:-$WEB_BUILD/editor-shots}"
