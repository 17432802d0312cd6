#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The phones' tests in the real window under Xvfb, with headless Chromium as
# the phones: tests/web/phones_*.mjs, each given the game and a scratch
# directory (screenshots of the phones stay there when KEEP_SHOTS names a
# directory to copy them to).
#   tests/phones_e2e.sh KORVALINT [TEST...]   (TEST: e2e, fair; default all)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT/tests/sdl_e2e_common.sh"
EXE=$(realpath "$1")
shift
tests=("$@")
[ ${#tests[@]} -gt 0 ] || tests=(e2e fair)
cd "$ROOT/tests/web"
if [ ! -d node_modules/playwright-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
status=0
for t in "${tests[@]}"; do
  echo "== phones_$t"
  node "phones_$t.mjs" "$EXE" "$ROOT/content/general" "$WORK/$t" || status=1
  if [ -n "${KEEP_SHOTS:-}" ]; then
    mkdir -p "$KEEP_SHOTS"
    cp "$WORK/$t"/*.png "$WORK/$t"/*.jsonl "$KEEP_SHOTS/" 2>/dev/null || true
  fi
done
exit $status
