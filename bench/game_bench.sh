#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A complete game through the headless runner: three players, level 5, every
# bundled picture named. The robot plays it once over the control protocol and
# records its keys; the benchmark then replays that key script with the same
# seed, which plays the very same game, and reports wall time and peak memory.
# It also reports how long games last for players (the virtual clock) by level.
#
# Usage: bench/game_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
RUNS="${2:-10}"
EXE="$BUILD/korvalint"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

play() {  # level seed -> trace in $TMP/trace-LEVEL.jsonl, keys in $TMP/keys-LEVEL
  rm -rf "$TMP/c" && cp -r "$ROOT/content/general" "$TMP/c"
  /usr/bin/python3 "$ROOT/tests/python/robot.py" --exe "$EXE" --data "$TMP/c" --players 3 \
    --level "$1" --seed "$2" --accuracy 1 --trace "$TMP/trace-$1.jsonl" --record "$TMP/keys-$1"
}

play 5 11
named=$(grep -c '"ev":"headline","s":"Lösung: ' "$TMP/trace-5.jsonl")
echo "game: 3 players, level 5, $named pictures named"
total=0
peak=0
for _ in $(seq "$RUNS"); do
  rm -rf "$TMP/c" && cp -r "$ROOT/content/general" "$TMP/c"
  out=$( { /usr/bin/time -f "%e %M" "$EXE" --headless --data "$TMP/c" --seed 11 \
             --keys "$TMP/keys-5" >/dev/null; } 2>&1 | tail -1)
  total=$(echo "$total + ${out% *}" | bc)
  kb=${out#* }
  [ "$kb" -gt "$peak" ] && peak=$kb
done
echo "replay: $(echo "scale=1; 1000 * $total / $RUNS" | bc) ms wall time on average over $RUNS runs, peak memory $((peak / 1024)) MB"

echo "playing time by level (virtual clock, one robot game each, 3 players):"
for level in 1 2 3 4 5; do
  play "$level" $((20 + level))
  ms=$(tail -1 "$TMP/trace-$level.jsonl" | sed 's/.*"t":\([0-9]*\).*/\1/')
  echo "  level $level: $((ms / 60000)) min for 20 pictures (the robot tries the answers in turn)"
done
