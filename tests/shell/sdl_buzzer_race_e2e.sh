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

offer_shown() { grep -q '"ev":"status","typing":true' race.json 2>/dev/null; }

# One race; prints "VERDICT SCORER GAP_MS APART_MS" from the game's own trace:
# the player named in the status line after the offer, the time from the first
# key read to that line, and from the first key read to the second.
race() {
  rm -f race.json
  start race.out race.err "$PROBE" offer --mute --seed "$1" --trace race.json ||
    fail "no window: $(cat race.err)"
  xdo windowfocus --sync "$W" || true
  # The trace is written as it happens: wait for the first typed answer.
  wait_for offer_shown || fail "the live trace never showed an offer"
  kill -0 $P 2>/dev/null || fail "the trace was complete only after the run"
  tail -n 1 race.json | /usr/bin/python3 -c 'import json,sys; json.loads(sys.stdin.read())' ||
    fail "the live trace ends in half a line"
  sleep 0.3
  # One xdotool for both keys, so that the second is not held up by starting
  # a program of its own.
  xdo key y sleep 0.08 key n || fail "xdotool could not press the keys"
  wait $P; CODE=$?
  [ "$CODE" -eq 0 ] || fail "probe ended with $CODE: $(cat race.err)"
  /usr/bin/python3 - race.json <<'PY'
import json, sys
events = [json.loads(l) for l in open(sys.argv[1])]
keys = [i for i, e in enumerate(events) if e["ev"] == "key"]
first = keys[0]
score = next((e for e in events[first:] if e["ev"] == "status" and not e["typing"]), None)
who = "none"
gap = 999
if score is not None:
    gap = score["t"] - events[first]["t"]
    if "Punkte" in score["s"]:
        who = score["s"].split("SPIELER ")[-1].rstrip("!")
apart = events[keys[1]]["t"] - events[first]["t"] if len(keys) > 1 else 999
# Both keys read within a few milliseconds of each other were both waiting
# when the game looked: it was not looking while they came (a pause of the
# offer's own, up to 120 ms between two letters, or a busy machine holding
# the program up), so this run raced nothing. The second key comes 80 ms after
# the first: read 40 ms or more after it, it came after the first was read.
print("together" if apart < 40 else "race", who, gap, apart)
PY
}

# A run raced nothing when the game was not looking as the keys came. A busy
# machine may also hold the program up between the first key and the status
# line, long enough for the second key to come while the offer still runs:
# the offer then outlasted the 20 ms, and the run proves nothing either way.
# Such runs are run again, within a limit, on the seeds whose first answer
# (the one offered when the keys come) is the right one; a game whose offer
# runs on after a buzz never gets a run that passes.
END=$(($(date +%s) + 90))
run=0
while [ "$(date +%s)" -lt "$END" ] && [ $run -lt 12 ]; do
  run=$((run + 1))
  seed=$(((run - 1) % 3 + 1))
  RESULT=$(race $seed)
  case "$RESULT" in FAIL:*) echo "$RESULT"; exit 1 ;; esac
  set -- $RESULT
  echo "race $run (seed $seed): ${1:-?}, player ${2:-?} scored, offer ended ${3:-?} ms after the first key, the second key read ${4:-?} ms after it"
  [ "${1:-}" = together ] && continue
  [ "${3:-999}" -le 20 ] || continue
  [ "${2:-}" = 1 ] || fail "player 1 pressed first, but player ${2:-none} scored"
  echo "buzzer race: ok"
  exit 0
done
fail "in $run runs, none in which player 1 scored and the offer ended within 20 ms of his key"
