#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The screen on a phone over a whole game: the robot plays a game of 20
# pictures (three players, level 5) and records its keys; the game is then
# replayed with one phone's screen stream taken as the window presents it.
# Usage: bench/phone_screen_bench.sh [BUILD_DIR]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
cp -r "$ROOT/content/general" "$TMP/c"
/usr/bin/python3 "$ROOT/tests/python/robot.py" --exe "$BUILD/korvalint" --data "$TMP/c" --players 3 \
  --level 5 --seed 11 --accuracy 1 --trace "$TMP/trace.jsonl" --record "$TMP/keys" >/dev/null
named=$(grep -c '"ev":"headline","s":"Lösung: ' "$TMP/trace.jsonl")
echo "game: 3 players, level 5, $named pictures named"
rm -rf "$TMP/c" && cp -r "$ROOT/content/general" "$TMP/c"
"$BUILD/bench/korvalint_phone_screen_game" --headless --data "$TMP/c" --seed 11 --keys "$TMP/keys" \
  | grep '^screen stream:'
