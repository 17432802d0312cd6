#!/bin/sh
# SPDX-License-Identifier: MIT
# The real window under Xvfb: typed keys arrive as DOS codes, the screen shows
# the text screen in its colours, a fatal message waits for a key, and Ctrl-C
# ends the run with 130.   Usage: sdl_window_e2e.sh PROBE KORVALINT
set -u
. "$(dirname "$0")/sdl_e2e_common.sh"
PROBE=$(realpath "$1")
GAME=$(realpath "$2")
cd "$WORK" || exit 1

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

# 5. every scale mode shows the whole EGA screen at 4:3, in windows of several
# shapes; integer scaling with a whole number of window rows per screen row
for MODE in sharp nearest integer; do
  for SIZE in 640x480 1000x600 800x900 1280x1000; do
    "$PROBE" fill --mute --scale $MODE >/dev/null 2>&1 &
    P=$!
    W=$(window_of $P) || fail "no window for --scale $MODE"
    xdotool windowmove "$W" 0 0
    xdotool windowsize --sync "$W" ${SIZE%x*} ${SIZE#*x} 2>/dev/null ||
      xdotool windowsize "$W" ${SIZE%x*} ${SIZE#*x}
    sleep 0.5
    import -window root scale.png
    kill -INT $P
    wait $P
    BOX=$(/usr/bin/python3 -c '
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("L").point(lambda v: 255 if v > 200 else 0)
x0, y0, x1, y1 = im.getbbox() or (0, 0, 0, 0)
print(x1 - x0, y1 - y0)' scale.png)
    set -- $BOX
    echo "--scale $MODE in $SIZE: ${1}x${2}"
    [ "${2:-0}" -gt 0 ] || fail "--scale $MODE in $SIZE shows nothing"
    SHAPE_OK=$(echo "$1 $2" | awk '{ r = $1 / $2 / (4 / 3); print (r > 0.99 && r < 1.01) }')
    [ "$SHAPE_OK" = 1 ] || fail "--scale $MODE in $SIZE shows ${1}x${2}, not 4:3"
    if [ $MODE = integer ]; then
      [ $(($2 % 350)) -eq 0 ] || fail "--scale integer in $SIZE is $2 rows high, not a multiple of 350"
    fi
  done
done

# 6. the window comes back where and as large as it was left; a bad file
# leaves the window at its first place
"$PROBE" idle --mute >/dev/null 2>&1 &
P=$!
W=$(window_of $P) || fail "no window to remember"
xdotool windowsize --sync "$W" 900 700 2>/dev/null || xdotool windowsize "$W" 900 700
xdotool windowmove --sync "$W" 40 50 2>/dev/null || xdotool windowmove "$W" 40 50
sleep 0.5
kill -INT $P
wait $P
grep -q "width=900" "$XDG_CONFIG_HOME/korvalint/window" || fail "the window's size was not kept"
next_geometry() {  # where and how large the next window opens
  "$PROBE" idle --mute >/dev/null 2>&1 &
  P=$!
  W=$(window_of $P) || fail "no window to look at"
  sleep 0.5
  xdotool getwindowgeometry "$W"
  kill -INT $P
  wait $P
}
GEOMETRY=$(next_geometry)
case "$GEOMETRY" in *"Geometry: 900x700"*) ;; *) fail "the window came back as $GEOMETRY" ;; esac
case "$GEOMETRY" in *"Position: 40,50"*) ;; *) fail "the window came back at $GEOMETRY" ;; esac
printf 'x=40\ny=50\nwidth=-3\n' > "$XDG_CONFIG_HOME/korvalint/window"
GEOMETRY=$(next_geometry)
case "$GEOMETRY" in *"Geometry: 640x480"*) ;; *) fail "a bad window file gave $GEOMETRY" ;; esac

echo "window end to end: ok"
