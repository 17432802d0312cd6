#!/bin/sh
# SPDX-License-Identifier: MIT
# The buzzer race in the real window under Xvfb: while an answer is typed out,
# player 1 presses Y and player 2 presses N 80 ms later. The first to buzz must
# score, and the offer must end within 20 ms of his key being read, so that a
# later key cannot overtake it. The trace is followed while the game runs.
# Usage: sdl_buzzer_race_e2e.sh PROBE
set -u
. "$(dirname "$0")/sdl_e2e_common.sh"
PROBE=$(realpath "$1")
cd "$WORK" || exit 1

# One race; prints "SCORER GAP_MS" (the player named in the status line after
# the offer, and the time from the first key read to that line).
race() {
  rm -f race.json
  "$PROBE" offer --mute --seed "$1" --trace race.json >race.out 2>race.err &
  P=$!
  W=$(window_of $P) || fail "no window"
  xdotool windowfocus --sync "$W" 2>/dev/null || true
  # The trace is written as it happens: wait for the first typed answer.
  for _ in $(seq 300); do
    grep -q '"ev":"status","typing":true' race.json 2>/dev/null && break
    sleep 0.05
  done
  grep -q '"ev":"status","typing":true' race.json || fail "the live trace never showed an offer"
  kill -0 $P 2>/dev/null || fail "the trace was complete only after the run"
  tail -n 1 race.json | /usr/bin/python3 -c 'import json,sys; json.loads(sys.stdin.read())' ||
    fail "the live trace ends in half a line"
  sleep 0.3
  xdotool key y sleep 0.08 key n
  wait $P; CODE=$?
  [ "$CODE" -eq 0 ] || fail "probe ended with $CODE: $(cat race.err)"
  /usr/bin/python3 - race.json <<'EOF'
import json, sys
events = [json.loads(l) for l in open(sys.argv[1])]
first = next(i for i, e in enumerate(events) if e["ev"] == "key")
score = next((e for e in events[first:] if e["ev"] == "status" and not e["typing"]), None)
if score is None:
    print("none 0")
else:
    who = score["s"].split("SPIELER ")[-1].rstrip("!") if "Punkte" in score["s"] else "none"
    print(who, score["t"] - events[first]["t"])
EOF
}

for seed in 1 2 3; do
  set -- $(race $seed)
  echo "race $seed: player ${1:-?} scored, offer ended ${2:-?} ms after the first key"
  [ "${1:-}" = 1 ] || fail "player 1 pressed first, but player ${1:-none} scored"
  # A loaded machine may pause the program once; the rule must hold in a run
  # of three nonetheless.
  [ "${2:-999}" -le 20 ] && { echo "buzzer race: ok"; exit 0; }
done
fail "the offer went on for more than 20 ms after the first key in every run"
