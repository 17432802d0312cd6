#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Before the browser tests: the page built into BUILD_DIR/web and the tests'
# node modules installed into BUILD_DIR/web-node, once, so that the tests
# that run side by side neither build nor install over each other.
#   tests/shell/web_setup.sh BUILD_DIR
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
export KORVALINT_BUILD_DIR=$(realpath "$1")
source "$ROOT/scripts/setup.sh"
"$ROOT/web.sh" >/dev/null
web_node_modules
