#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The soak: N complete games (default 1000) played by the robot through the
# headless runner of the sanitizer build, on all the machine's cores.
#   tests/shell/soak.sh [N]        (after ./test.sh --sanitize; KORVALINT_EXE overrides the program)
# Games run in chains of four in a copy of a bundled pack (the packs take turns
# from chain to chain), each game its
# own process with its own random seed and adapter, so that every game after
# the first reads the high-score file that the one before it wrote. After each
# game the exit code must be 0 and the high-score file valid: 115 bytes, five
# records, no name longer than 20. A failure keeps its directory and log in
# build-asan/soak/ and prints the command that repeats it.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
N="${1:-1000}"
EXE="${KORVALINT_EXE:-$ROOT/build-asan/korvalint}"
OUT="$ROOT/build-asan/soak"
CHAIN=4
BASE_SEED="${SOAK_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"
[ -x "$EXE" ] || { echo "soak: no $EXE (run ./test.sh --sanitize first)"; exit 1; }
rm -rf "$OUT" && mkdir -p "$OUT"
export ROOT EXE OUT CHAIN N BASE_SEED
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

chain() {
  local job=$1 dir="$OUT/job$1" adapters=(vga ega cga hercules) packs=(general family)
  mkdir -p "$dir/data" && cp -r "$ROOT/content/${packs[$((job % 2))]}/." "$dir/data/"
  for ((k = 0; k < CHAIN; k++)); do
    local game=$((job * CHAIN + k))
    [ "$game" -lt "$N" ] || break
    local seed=$(((BASE_SEED + game * 7919) % 2147483647))
    local adapter=${adapters[$((seed % 4))]}
    local cmd="/usr/bin/python3 $ROOT/tests/python/robot.py --exe $EXE --data $dir/data --games 1 --seed $seed --adapter $adapter"
    timeout 600 $cmd >"$dir/game$k.log" 2>&1
    local rc=$?
    local why=""
    [ $rc -eq 0 ] || why="exit code $rc"
    [ -z "$why" ] && why=$(/usr/bin/python3 - "$dir/data/KORVLINT.HSC" <<'PY'
import sys
try:
    b = open(sys.argv[1], "rb").read()
except OSError as e:
    sys.exit(print("no high-score file: %s" % e))
if len(b) != 115:
    sys.exit(print("high-score file of %d bytes" % len(b)))
bad = [i + 1 for i in range(5) if b[23 * i] > 20]
if bad:
    print("name length over 20 in record %s" % bad)
PY
)
    if [ -n "$why" ]; then
      echo "FAIL game $game: $why; repeat: $cmd (log $dir/game$k.log)"
      return 1
    fi
    echo "ok $game"
  done
  rm -rf "$dir"
}
export -f chain

jobs=$(((N + CHAIN - 1) / CHAIN))
seq 0 $((jobs - 1)) | xargs -P "$(nproc)" -I{} bash -c 'chain {}' >"$OUT/results.txt"
played=$(grep -c '^ok ' "$OUT/results.txt")
failed=$(grep -c '^FAIL ' "$OUT/results.txt")
echo "soak: $played games played, $failed failed (seeds from $BASE_SEED)"
grep '^FAIL ' "$OUT/results.txt"
[ "$failed" -eq 0 ] && [ "$played" -eq "$N" ]
