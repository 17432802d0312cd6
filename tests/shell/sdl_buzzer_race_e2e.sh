#!/bin/sh
# SPDX-License-Identifier: MIT
# The buzzer race in the real window under Xvfb: while an answer is typed out,
# player 1 presses Y and player 2 presses N 20 ms later (one xdotool, so the
# second press never overtakes the first), over several offers and seeds, at
# moments spread over the offer; then the same 80 ms apart. Player 1 must
# score in every run: the first buzz the game reads owns the answer, also when
# both keys were waiting when it looked. The offer must end at once after the
# first key is read (within 20 ms; a loaded machine may hold the program up
# just then, twice at most). The trace is followed while the game runs.
# Usage: sdl_buzzer_race_e2e.sh PROBE
# KORVALINT_RACE_LOAD=N runs N busy loops beside the races, as a loaded machine.
set -u
. "$(dirname "$0")/sdl_e2e_common.sh"
PROBE=$(realpath "$1")
cd "$WORK" || exit 1

LOADS=
for _ in $(seq "${KORVALINT_RACE_LOAD:-0}"); do
  sh -c 'while :; do :; done' &
  LOADS="$LOADS $!"
done
trap '[ -n "$LOADS" ] && kill $LOADS 2>/dev/null; rm -rf "$WORK"' EXIT

offer_shown() { grep -q '"ev":"status","typing":true' race.json 2>/dev/null; }

# One race: seed $1, the keys $2 ms apart, $3 seconds into the offer. Prints
# "SCORER GAP_MS APART_MS READ" from the game's own trace: the player named in
# the status line after the offer, the time from the first key read to that
# line, from the first key read to the second, and the player keys read
# during the offer.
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
  sleep "$3"
  # One xdotool for both keys, so that the second is not held up by starting
  # a program of its own.
  xdo key --delay "$2" y n || fail "xdotool could not press the keys"
  wait $P; CODE=$?
  [ "$CODE" -eq 0 ] || fail "probe ended with $CODE: $(cat race.err)"
  /usr/bin/python3 - race.json <<'PY'
import json, sys
events = [json.loads(l) for l in open(sys.argv[1])]
keys = [i for i, e in enumerate(events) if e["ev"] == "key"]
first = keys[0]
end = next((i for i in range(first, len(events))
            if events[i]["ev"] == "status" and not events[i]["typing"]), None)
who, gap = "none", 999
if end is not None:
    gap = events[end]["t"] - events[first]["t"]
    if "Punkte" in events[end]["s"]:
        who = events[end]["s"].split("SPIELER ")[-1].rstrip("!")
apart = events[keys[1]]["t"] - events[first]["t"] if len(keys) > 1 else 999
read = "".join(chr(events[i]["code"]) for i in keys if end is None or i < end)
print(who, gap, apart, read or "-")
PY
}

runs=0 slow=0 together=0
for APART in 20 80; do
  [ $APART = 20 ] && COUNT=8 || COUNT=4
  for run in $(seq $COUNT); do
    runs=$((runs + 1))
    seed=$run
    # Spread over the offer: during the letters and in the silent steps after them.
    at=$(awk -v r=$run 'BEGIN { printf "%.2f", 0.05 + (r * 0.37) % 2.2 }')
    RESULT=$(race $seed $APART $at)
    case "$RESULT" in FAIL:*) echo "$RESULT"; exit 1 ;; esac
    set -- $RESULT
    echo "${APART} ms apart, seed $seed, ${at} s into the offer: player ${1:-?} scored," \
         "offer ended ${2:-?} ms after the first key, the second read ${3:-?} ms after it; read during the offer: ${4:-?}"
    [ "${1:-}" = 1 ] || fail "player 1 pressed first, but player ${1:-none} scored"
    [ "${#4}" -gt 1 ] && together=$((together + 1))
    [ "${2:-999}" -le 20 ] || slow=$((slow + 1))
  done
done
[ $slow -le 2 ] || fail "in $slow of $runs runs the offer went on for more than 20 ms after the first key"
echo "buzzer race: ok ($runs runs, player 1 scored in all; both keys read in the offer in $together, slow to end in $slow)"
