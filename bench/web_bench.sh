#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Figures of the browser edition: the time of a clean build, the size of what
# a browser downloads (as served and gzipped), and the time from opening the
# page to its first frame in headless Chromium (fresh profile each load), and
# the CPU its renderer takes while answers are typed out at a question.
# Usage: bench/web_bench.sh [LOADS]
set -euo pipefail
source "$(dirname "$0")/../scripts/setup.sh"
LOADS=${1:-10}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

T0=$(date +%s%N)
KORVALINT_WEB_BUILD_DIR="$OUT" "$ROOT/web.sh" >/dev/null
T1=$(date +%s%N)
echo "clean build on $(nproc) cores: $(( (T1 - T0) / 1000000 )) ms"

TOTAL=0
GZ_TOTAL=0
for f in index.html index.js index.wasm index.data page.js page.css sw.js check.html check.js \
         audio-worklet.js manifest.webmanifest icon-192.png icon-512.png; do
  SIZE=$(stat -c %s "$OUT/site/$f")
  GZ=$(gzip -9c "$OUT/site/$f" | wc -c)
  TOTAL=$((TOTAL + SIZE))
  GZ_TOTAL=$((GZ_TOTAL + GZ))
  printf '%-20s %8d bytes, %8d gzipped\n' "$f" "$SIZE" "$GZ"
done
printf '%-20s %8d bytes, %8d gzipped\n' total "$TOTAL" "$GZ_TOTAL"

web_node_modules
node "$ROOT/bench/web_first_frame.mjs" "$OUT/site" "$LOADS"
node "$ROOT/bench/web_question_cpu.mjs" "$OUT/site" 15
