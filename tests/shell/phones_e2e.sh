#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The phones' tests under Xvfb, with headless Chromium as the phones:
# tests/web/phones_*.mjs, each given its program (e2e: the game in the real
# window; fair: the phones' probe) and a scratch directory, whose screenshots
# and trace are copied to KEEP_SHOTS when that names a directory.
#   tests/shell/phones_e2e.sh BUILD_DIR [TEST...]   (TEST: e2e, fair, remote; default e2e and fair)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$ROOT/tests/shell/sdl_e2e_common.sh"
BUILD_DIR=$(realpath "$1")
shift
tests=("$@")
[ ${#tests[@]} -gt 0 ] || tests=(e2e fair)
# The node modules go into the build directory, as for the browser test.
KORVALINT_BUILD_DIR=$BUILD_DIR source "$ROOT/scripts/setup.sh"
web_node_modules
# The flood of sockets needs its files.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
cd "$ROOT/tests/web"
status=0
for t in "${tests[@]}"; do
  echo "== phones_$t"
  case $t in
    e2e|remote) exe=$BUILD_DIR/korvalint ;;
    fair) exe=$BUILD_DIR/tests/phones_probe ;;
    *) echo "no test $t"; exit 64 ;;
  esac
  node "phones_$t.mjs" "$exe" "$ROOT/content/general" "$WORK/$t" || status=1
  if [ -n "${KEEP_SHOTS:-}" ]; then
    mkdir -p "$KEEP_SHOTS"
    cp "$WORK/$t"/*.png "$WORK/$t"/*.jsonl "$KEEP_SHOTS/" 2>/dev/null || true
  fi
done
exit $status
