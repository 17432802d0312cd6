#!/bin/sh
# SPDX-License-Identifier: MIT
# The real window under Xvfb: typed keys arrive as DOS codes, the screen shows
# the text screen in its colours, the window has its icon, a fatal message
# waits for a key, Ctrl-C ends the run with 130, and a tone sounds.
# Usage: sdl_window_e2e.sh PROBE KORVALINT
set -u
. "$(dirname "$0")/sdl_e2e_common.sh"
PROBE=$(realpath "$1")
GAME=$(realpath "$2")
cd "$WORK" || exit 1

count_colour() {  # pixels of colour $2 (hex, e.g. FFFF55) in $1
  convert "$1" -format %c histogram:info:- | grep -i "#$2 " | sed 's/:.*//' | tr -d ' ' | head -1
}

shows_colours() {  # a screenshot, taken now into $1, has 500 pixels of each colour $2...
  _shot=$1; shift
  import -window root "$_shot" 2>/dev/null || return 1
  for _c in "$@"; do
    _n=$(count_colour "$_shot" "$_c")
    [ "${_n:-0}" -gt 500 ] || return 1
  done
}

title_names_shot() {  # the window's title names a screenshot file that F12 saved
  SHOT=$(ls korvalint-*.png 2>/dev/null | head -1)
  TITLE=$(xdotool getwindowname "$W" 2>/dev/null)
  [ -n "$SHOT" ] && case "$TITLE" in *"$SHOT"*) true ;; *) false ;; esac
}

# 1. keys: a letter, an umlaut, Escape, Enter
start /dev/null probe.err "$PROBE" keys 4 --mute --trace keys.json || fail "no window: $(cat probe.err)"
xdo windowfocus --sync "$W" || true
COLOURS="FFFF55 FF5555 55FF55 55FFFF"
wait_for shows_colours screen.png $COLOURS || {
  for c in $COLOURS; do
    N=$(count_colour screen.png $c)
    [ "${N:-0}" -gt 500 ] || fail "the screenshot has ${N:-no} pixels of #$c"
  done
  fail "no screenshot"
}
xdo key F12
wait_for title_names_shot || fail "after F12 the title '$TITLE' names no screenshot (${SHOT:-none saved})"
xdo key --delay 50 a adiaeresis Escape Return
wait $P; CODE=$?
[ "$CODE" -eq 0 ] || fail "probe ended with $CODE: $(cat probe.err)"
KEYS=$(grep '"ev":"key"' keys.json | sed 's/.*"code":\([0-9]*\).*/\1/' | tr '\n' ' ')
[ "$KEYS" = "97 132 27 13 " ] || fail "keys arrived as '$KEYS', expected '97 132 27 13 '"
[ -n "$SHOT" ] || fail "F12 saved no screenshot"
case "$TITLE" in *"$SHOT"*) ;; *) fail "the title '$TITLE' does not name $SHOT" ;; esac
[ "$(identify -format %wx%h "$SHOT")" = 640x400 ] || fail "$SHOT is not the 640x400 text screen"

# 2. a key held for a second repeats as the BIOS typematic does: after half a
# second, then 10.9 times a second (the desktop's own repeat does not count)
start /dev/null probe.err "$PROBE" collect 120000 --mute --trace held.json ||
  fail "no window for the held key: $(cat probe.err)"
xdo windowfocus --sync "$W" || true
# The probe has drawn its screen: it is taking keys.
wait_for shows_colours held.png FFFF55 || fail "the probe for the held key shows nothing"
# One xdotool for both: a second one would start late on a busy machine, and
# the key would be held for longer than a second.
xdo keydown b sleep 1 keyup b
# A key after the release: once it is read, so is the release (the trace is
# written as it happens).
xdo key c
wait_for grep -q '"code":99' held.json || fail "the probe took no key after the held one"
kill -INT $P
wait $P
N=$(grep -c '"code":98' held.json)
[ "$N" -ge 5 ] && [ "$N" -le 9 ] || fail "a key held for 1 s arrived $N times, expected 7 or so"

# 3. a fatal message stays until a key is pressed, and keeps its exit code
mkdir content && : > content/015   # no picture index: the game ends at once
start fatal.out fatal.err "$GAME" --data content --mute ||
  fail "no window for the fatal message: $(cat fatal.err)"
wait_for shows_colours fatal.png AAAAAA || {
  kill -0 $P 2>/dev/null || fail "the fatal message did not wait for a key"
  fail "the fatal message is not on the screen"
}
sleep 1
kill -0 $P 2>/dev/null || fail "the fatal message did not wait for a key"
# The taskbar shows the game's icon: the title picture's, which the window sets.
xprop -id "$W" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (64 x 64)' || fail "the window sets no icon"
xdo windowfocus --sync "$W" || true
xdo key space
wait $P; CODE=$?
[ "$CODE" -eq 2 ] || fail "fatal end gave $CODE, expected 2"
grep -q "016" fatal.out || fail "no message on standard output"

# 4. Ctrl-C while waiting for a key
start /dev/null probe.err "$PROBE" idle --mute || fail "no window for the interrupt: $(cat probe.err)"
kill -INT $P
wait $P; CODE=$?
[ "$CODE" -eq 130 ] || fail "Ctrl-C gave $CODE, expected 130"
# kill ends it the same way
start /dev/null probe.err "$PROBE" idle --mute || fail "no window for kill: $(cat probe.err)"
kill -TERM $P
wait $P; CODE=$?
[ "$CODE" -eq 130 ] || fail "kill gave $CODE, expected 130"

# 5. every scale mode shows the whole EGA screen at 4:3, in windows of several
# shapes; integer scaling with a whole number of window rows per screen row
white_box() {  # the box of the white pixels in a screenshot $1: "W H X Y"
  /usr/bin/python3 -c '
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("L").point(lambda v: 255 if v > 200 else 0)
x0, y0, x1, y1 = im.getbbox() or (0, 0, 0, 0)
print(x1 - x0, y1 - y0, x0, y0)' "$1"
}
# The frame drawn for the window's new size (the window at 0,0 is $2 x $3)
# stands in its middle, and fills it one way unless scaled by whole numbers;
# until then the screen may still show the frame of the size before.
drawn_for_size() {
  import -window root scale.png 2>/dev/null || return 1
  BOX=$(white_box scale.png)
  echo "$BOX" | awk -v ww="$2" -v wh="$3" -v mode="$1" '{
    w = $1; h = $2; x = $3; y = $4
    centred = h > 0 && x + w <= ww && y + h <= wh &&
              (x - (ww - w) / 2) ^ 2 <= 1 && (y - (wh - h) / 2) ^ 2 <= 1
    fills = mode == "integer" || w >= ww - 1 || h >= wh - 1
    exit !(centred && fills) }'
}
for MODE in sharp nearest integer; do
  for SIZE in 640x480 1000x600 800x900 1280x1000; do
    start /dev/null scale.err "$PROBE" fill --mute --scale $MODE ||
      fail "no window for --scale $MODE: $(cat scale.err)"
    xdo windowmove "$W" 0 0
    xdo windowsize --sync "$W" ${SIZE%x*} ${SIZE#*x} 2>/dev/null ||
      xdo windowsize "$W" ${SIZE%x*} ${SIZE#*x}
    wait_for drawn_for_size $MODE ${SIZE%x*} ${SIZE#*x} ||
      echo "--scale $MODE in $SIZE: no frame for the new size, the last one shows $BOX"
    kill -INT $P
    wait $P
    set -- $BOX
    echo "--scale $MODE in $SIZE: ${1}x${2} at ${3:-?},${4:-?}"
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
start /dev/null probe.err "$PROBE" idle --mute || fail "no window to remember: $(cat probe.err)"
xdo windowsize --sync "$W" 900 700 2>/dev/null || xdo windowsize "$W" 900 700
xdo windowmove --sync "$W" 40 50 2>/dev/null || xdo windowmove "$W" 40 50
at_place() { xdotool getwindowgeometry "$W" | tr '\n' ' ' | grep -q "Position: $1 .*Geometry: $2"; }
wait_for at_place 40,50 900x700 || fail "the window did not go to 40,50 at 900x700"
# The server tells the program of its window's new place before it tells it of a key
# pressed later: the key that ends the program comes after the place is known.
xdo windowfocus --sync "$W" || true
xdo key space
( sleep "$WAIT_LIMIT"; kill -INT $P 2>/dev/null ) >/dev/null 2>&1 &
WATCH=$!
wait $P; CODE=$?
kill $WATCH 2>/dev/null
[ "$CODE" -eq 0 ] || fail "the window to remember did not end with its key ($CODE)"
grep -q "width=900" "$XDG_CONFIG_HOME/korvalint/window" || fail "the window's size was not kept"
next_geometry() {  # where and how large the next window opens, expected at $1 as $2
  start /dev/null probe.err "$PROBE" idle --mute || fail "no window to look at: $(cat probe.err)"
  # A window may be mapped first and placed a moment later.
  wait_for at_place "$1" "$2"
  xdo getwindowgeometry "$W"
  kill -INT $P
  wait $P
}
GEOMETRY=$(next_geometry 40,50 900x700)
case "$GEOMETRY" in *"Geometry: 900x700"*) ;; *) fail "the window came back as $GEOMETRY" ;; esac
case "$GEOMETRY" in *"Position: 40,50"*) ;; *) fail "the window came back at $GEOMETRY" ;; esac
printf 'x=40\ny=50\nwidth=-3\n' > "$XDG_CONFIG_HOME/korvalint/window"
GEOMETRY=$(next_geometry '[-0-9]*,[-0-9]*' 640x480)
case "$GEOMETRY" in *"Geometry: 640x480"*) ;; *) fail "a bad window file gave $GEOMETRY" ;; esac

# 7. --scale sharp blends no edge over more than one window pixel: a window of
# each size (remembered, at 0,0) shows the probe's lines and blocks, white on
# black; down a column of its left half and along a row of its right half
# each run of blended pixels between black and white is one pixel at most,
# two where a one-pixel line has no pure pixel left between its edges.
edges_ok() {  # the window's picture, taken now into $1, sized $2 x $3; prints the verdict
  import -window "$W" "$1" 2>/dev/null || return 1
  /usr/bin/python3 - "$1" "$2" "$3" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("L")
ww, wh = int(sys.argv[2]), int(sys.argv[3])
if im.size != (ww, wh):
    sys.exit(1)
# The placement of 640 x 350 at 4:3, centred.
if ww * 3 > wh * 4:
    ph, pw = wh, min(ww, (wh * 8 + 3) // 6)
else:
    pw, ph = ww, min(wh, (ww * 6 + 4) // 8)
px, py = (ww - pw) // 2, (wh - ph) // 2
px_ = im.load()
def kinds(values):
    return [0 if v <= 8 else 2 if v >= 247 else 1 for v in values]
column = px + int(200.5 * pw / 640)
row = py + int(100.5 * ph / 350)
scans = {"column": kinds([px_[column, y] for y in range(py, py + ph)]),
         "row": kinds([px_[x, row] for x in range(px, px + pw)][pw // 2:])}
want = {"column": 5, "row": 4}  # features crossed: lines and a block
bad = []
for name, k in scans.items():
    features = sum(1 for i in range(1, len(k)) if k[i] != 0 and k[i - 1] == 0)
    if features != want[name]:
        bad.append(f"{name}: {features} features, not {want[name]}")
    i = 0
    while i < len(k):
        if k[i] != 1:
            i += 1
            continue
        j = i
        while j < len(k) and k[j] == 1:
            j += 1
        before = k[i - 1] if i > 0 else 0
        after = k[j] if j < len(k) else 0
        limit = 1 if before != after else 2
        if j - i > limit:
            bad.append(f"{name}: {j - i} blended pixels at {i}")
        i = j
if not any(2 in k for k in scans.values()):
    sys.exit(1)  # nothing drawn yet
print("; ".join(bad) if bad else "ok")
PY
}
edges_shown() { VERDICT=$(edges_ok "$@") && [ -n "$VERDICT" ]; }
for SIZE in 640x480 800x600 1280x900 1024x768; do
  printf 'x=0\ny=0\nwidth=%s\nheight=%s\nfullscreen=0\n' ${SIZE%x*} ${SIZE#*x} > "$XDG_CONFIG_HOME/korvalint/window"
  start /dev/null edges.err "$PROBE" edges --mute --scale sharp || fail "no window for the edges: $(cat edges.err)"
  VERDICT=
  wait_for edges_shown edges.png ${SIZE%x*} ${SIZE#*x} || true
  kill -INT $P
  wait $P
  [ "$VERDICT" = ok ] || fail "--scale sharp in $SIZE: ${VERDICT:-no picture of that size}"
  echo "--scale sharp in $SIZE: every edge blended over one pixel at most"
done

# 8. a remembered window larger than the display opens at the display's size,
# and one standing partly off the screen is brought back onto it
printf 'x=0\ny=0\nwidth=16384\nheight=16384\nfullscreen=0\n' > "$XDG_CONFIG_HOME/korvalint/window"
GEOMETRY=$(next_geometry 0,0 1280x1024)
case "$GEOMETRY" in *"Geometry: 1280x1024"*) ;; *) fail "a window of 16384 x 16384 opened as $GEOMETRY" ;; esac
grep -q "width=1280" "$XDG_CONFIG_HOME/korvalint/window" || fail "the huge size was written back"
printf 'x=1000\ny=-200\nwidth=800\nheight=600\nfullscreen=0\n' > "$XDG_CONFIG_HOME/korvalint/window"
GEOMETRY=$(next_geometry 480,0 800x600)
case "$GEOMETRY" in *"Position: 480,0"*) ;; *) fail "a window partly off the screen opened at $GEOMETRY" ;; esac

# 9. the window sounds: the device opens after the first frame, and a tone of
# 200 ms still plays (SDL's disk driver writes what it would have played)
for _ in 1 2 3 4 5; do
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/tone.raw" "$PROBE" tone 400 200 2>tone.err && break
  grep -q "cannot open a window" tone.err || fail "no tone in the window: $(cat tone.err)"
done
HEARD=$(sox -t raw -e floating-point -b 32 -r 48000 -c 1 "$WORK/tone.raw" -n \
          silence 1 1 10% reverse silence 1 1 10% reverse stat 2>&1 | awk '/^Length/ {print int($3 * 1000)}')
[ "${HEARD:-0}" -ge 150 ] && [ "$HEARD" -le 300 ] || fail "a tone of 200 ms sounded for ${HEARD:-no} ms"
echo "a tone of 200 ms in the window: heard for $HEARD ms"

echo "window end to end: ok"
