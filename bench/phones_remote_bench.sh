#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Races of a phone in the room against one behind a slow link, both showing
# the screen (bench/phones_remote_bench.mjs), RACES of each kind (default 100).
# Usage: bench/phones_remote_bench.sh BUILD_DIR [RACES]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PROBE=$(realpath "$1/tests/phones_probe")
KORVALINT_BUILD_DIR=$(realpath "$1") . "$ROOT/scripts/setup.sh"
web_node_modules
node "$ROOT/bench/phones_remote_bench.mjs" "$PROBE" "${2:-100}"
