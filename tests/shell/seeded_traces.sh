#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays a fixed set of seeded runs and keeps what a player or a robot could
# observe of each (trace, exit code, standard output, final screen), so that two
# builds can be compared byte for byte:
#   tests/shell/seeded_traces.sh OLD_EXE old/ && tests/shell/seeded_traces.sh NEW_EXE new/ && diff -r old new
# A third argument names the content directory (default: the general pack).
set -euo pipefail
exe="$(realpath "$1")" out="$(mkdir -p "$2" && realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
content="$(realpath "${3:-$here/../../content/general}")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

fresh() { rm -rf "$tmp/data" && cp -r "$content" "$tmp/data"; }
robot() {  # name, robot options...
  local name="$1"; shift
  fresh
  set +e
  /usr/bin/python3 "$here/../python/robot.py" --exe "$exe" --data "$tmp/data" --trace "$out/$name.jsonl" \
    --record "$out/$name.keys" "$@" >"$out/$name.out" 2>&1
  echo $? >"$out/$name.code"
  set -e
  if [ -f "$tmp/data/KORVLINT.HSC" ]; then cp "$tmp/data/KORVLINT.HSC" "$out/$name.hsc"; fi
}
replay() {  # name, keys file, game options...
  local name="$1" keys="$2"; shift 2
  fresh
  set +e
  "$exe" --headless --keys "$keys" --data "$tmp/data" --trace "$out/$name.jsonl" \
    --screenshot "$out/$name.png" "$@" >"$out/$name.out" 2>&1
  echo $? >"$out/$name.code"
  set -e
}

robot r1-vga --seed 1 --games 2
robot r2-cga --seed 2 --adapter cga --players 3 --level 5
robot r3-herc --seed 3 --adapter hercules --level 1 --accuracy 0.5
robot r4-ega-quit --seed 4 --adapter ega --quit-after 6 --games 2
replay k1-vga "$out/r1-vga.keys" --seed 1
replay k2-cga "$out/r2-cga.keys" --seed 2 --adapter cga
# Content faults end the run through the I/O check or the start-up checks.
for _ in $(seq 40); do echo n; done >"$tmp/keys"
cp "$tmp/keys" "$out/k3.keys"
fresh; rm "$tmp/data/015"
set +e
"$exe" --headless --keys "$tmp/keys" --seed 5 --data "$tmp/data" --trace "$out/k3-no-catalogue.jsonl" \
  >"$out/k3-no-catalogue.out" 2>&1; echo $? >"$out/k3-no-catalogue.code"
mkdir -p "$tmp/empty"
"$exe" --headless --keys "$tmp/keys" --seed 6 --adapter none --data "$tmp/empty" \
  --trace "$out/k4-none.jsonl" >"$out/k4-none.out" 2>&1; echo $? >"$out/k4-none.code"
set -e
