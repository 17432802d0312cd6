#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A buzz from a phone (headless Chromium, loopback) to the frame in the real
# window that shows its reveal, under Xvfb; BUZZES of them (default 100, about
# 5 s each). The clocks' offset error after the handshake is measured by the
# fairness test (tests/shell/phones_e2e.sh BUILD fair).
# Usage: bench/phones_bench.sh BUILD_DIR [BUZZES]
set -eu
if [ -z "${KORVALINT_IN_XVFB:-}" ]; then
  KORVALINT_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
BENCH=$(realpath "$1/bench/korvalint_phone_bench")
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# Chromium's driver from the build directory's node modules, as for the tests.
KORVALINT_BUILD_DIR=$(realpath "$1") . "$ROOT/scripts/setup.sh"
web_node_modules
cd "$(mktemp -d)"
export XDG_CONFIG_HOME="$PWD/config"
node "$ROOT/bench/phones_bench.mjs" "$BENCH" "${2:-100}"
