#!/bin/sh
# SPDX-License-Identifier: MIT
# The real window under Xvfb: typed keys arrive as DOS codes, the screen shows
# the text screen in its colours, a fatal message waits for a key, and Ctrl-C
# ends the run with 130.   Usage: sdl_window_e2e.sh PROBE KORVALINT
set -u
if [ -z "${KORVALINT_IN_XVFB:-}" ]; then
  KORVALINT_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
PROBE=$(realpath "$1")
GAME=$(realpath "$2")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

window_of() {  # the window of process $1, once it is shown (a loaded machine may take a while)
  for _ in $(seq 300); do
    W=$(xdotool search --pid "$1" --name "KORVA LINT" 2>/dev/null | head -1)
    [ -n "$W" ] && { echo "$W"; return 0; }
    sleep 0.1
  done
  return 1
}

count_colour() {  # pixels of colour $2 (hex, e.g. FFFF55) in $1
  convert "$1" -format %c histogram:info:- | grep -i "#$2 " | sed 's/:.*//' | tr -d ' ' | head -1
}

# 1. keys: a letter, an umlaut, Escape, Enter
"$PROBE" keys 4 --mute --trace keys.json >/dev/null 2>probe.err &
P=$!
W=$(window_of $P) || fail "no window"
xdotool windowfocus --sync "$W" 2>/dev/null || true
sleep 0.3
import -window root screen.png || fail "no screenshot"
xdotool key F12
sleep 0.3
TITLE=$(xdotool getwindowname "$W")
xdotool key --delay 50 a adiaeresis Escape Return
wait $P; CODE=$?
[ "$CODE" -eq 0 ] || fail "probe ended with $CODE: $(cat probe.err)"
KEYS=$(grep '"ev":"key"' keys.json | sed 's/.*"code":\([0-9]*\).*/\1/' | tr '\n' ' ')
[ "$KEYS" = "97 132 27 13 " ] || fail "keys arrived as '$KEYS', expected '97 132 27 13 '"
SHOT=$(ls korvalint-*.png 2>/dev/null | head -1)
[ -n "$SHOT" ] || fail "F12 saved no screenshot"
case "$TITLE" in *"$SHOT"*) ;; *) fail "the title '$TITLE' does not name $SHOT" ;; esac
[ "$(identify -format %wx%h "$SHOT")" = 640x400 ] || fail "$SHOT is not the 640x400 text screen"
for c in FFFF55 FF5555 55FF55 55FFFF; do
  N=$(count_colour screen.png $c)
  [ "${N:-0}" -gt 500 ] || fail "the screenshot has ${N:-no} pixels of #$c"
done

# 2. a key held for a second repeats as the BIOS typematic does: after half a
# second, then 10.9 times a second (the desktop's own repeat does not count)
"$PROBE" collect 3000 --mute --trace held.json >/dev/null 2>probe.err &
P=$!
W=$(window_of $P) || fail "no window for the held key"
xdotool windowfocus --sync "$W" 2>/dev/null || true
sleep 0.3
xdotool keydown b; sleep 1; xdotool keyup b
wait $P
N=$(grep -c '"code":98' held.json)
[ "$N" -ge 5 ] && [ "$N" -le 9 ] || fail "a key held for 1 s arrived $N times, expected 7 or so"

# 3. a fatal message stays until a key is pressed, and keeps its exit code
mkdir content && : > content/015   # no picture index: the game ends at once
"$GAME" --data content --mute > fatal.out 2>fatal.err &
P=$!
W=$(window_of $P) || fail "no window for the fatal message"
sleep 1
kill -0 $P 2>/dev/null || fail "the fatal message did not wait for a key"
import -window root fatal.png
N=$(count_colour fatal.png AAAAAA)
[ "${N:-0}" -gt 500 ] || fail "the fatal message is not on the screen"
xdotool windowfocus --sync "$W" 2>/dev/null || true
xdotool key space
wait $P; CODE=$?
[ "$CODE" -eq 2 ] || fail "fatal end gave $CODE, expected 2"
grep -q "016" fatal.out || fail "no message on standard output"

# 4. Ctrl-C while waiting for a key
"$PROBE" idle --mute >/dev/null 2>&1 &
P=$!
window_of $P >/dev/null || fail "no window for the interrupt"
kill -INT $P
wait $P; CODE=$?
[ "$CODE" -eq 130 ] || fail "Ctrl-C gave $CODE, expected 130"

echo "window end to end: ok"
