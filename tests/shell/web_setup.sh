#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Before the browser tests: the tests' node modules installed into
# BUILD_DIR/web-node, once, so that the tests that run side by side do not
# install over each other. The page is the build's own target web, in
# BUILD_DIR/web/site.
#   tests/shell/web_setup.sh BUILD_DIR
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
export KORVALINT_BUILD_DIR=$(realpath "$1")
source "$ROOT/scripts/setup.sh"
web_node_modules
