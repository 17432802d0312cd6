#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The page and the phones' page in Firefox ESR or WebKit (tests/web/engines.mjs),
# under Xvfb: the page as scripts/web_test.sh built it, the phones' game
# from BUILD_DIR. Screenshots go to BUILD_DIR/tests/web-shots/ENGINE.
#   tests/shell/web_engines.sh BUILD_DIR firefox|webkit
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$ROOT/tests/shell/sdl_e2e_common.sh"
BUILD_DIR=$(realpath "$1")
ENGINE=$2
KORVALINT_BUILD_DIR=$BUILD_DIR source "$ROOT/scripts/setup.sh"
web_node_modules
# WebKit's processes look for a session bus; without one they only warn.
node "$ROOT/tests/web/engines.mjs" "$ENGINE" "$WEB_BUILD" "$ROOT/content" "$BUILD_DIR/korvalint" \
     "$BUILD_DIR/tests/web-shots/$ENGINE" 2> >(grep -v -e 'Unable to get session D-Bus address' -e '^$' >&2)
