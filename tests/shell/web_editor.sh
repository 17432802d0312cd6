#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The quiz editor in headless Chromium (tests/web/editor.mjs): the page as
# the browser tests' setup built it, the native tools and game from
# BUILD_DIR. Screenshots go to BUILD_DIR/tests/web-shots/editor.
#   tests/shell/web_editor.sh BUILD_DIR
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR=$(realpath "$1")
KORVALINT_BUILD_DIR=$BUILD_DIR source "$ROOT/scripts/setup.sh"
web_node_modules
node "$ROOT/tests/web/editor.mjs" "$WEB_BUILD" "$BUILD_DIR" "$BUILD_DIR/tests/web-shots/editor"
