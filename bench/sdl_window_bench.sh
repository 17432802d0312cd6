#!/bin/sh
# SPDX-License-Identifier: MIT
# Figures of the window backend under Xvfb: the time from start to the first
# presented frame, the CPU used while the game waits for a key, and the time
# from a key press to the frame that shows it: a typed letter, and a buzz
# that uncovers a cell.
# Usage: bench/sdl_window_bench.sh BUILD_DIR [RUNS] [BUZZES] [EARLY_BUZZES]
set -u
if [ -z "${KORVALINT_IN_XVFB:-}" ]; then
  KORVALINT_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
PROBE=$(realpath "$1/tests/sdl_probe")
KEY_BENCH=$(realpath "$1/bench/korvalint_key_bench")
RUNS=${2:-20}
BUZZES=${3:-100}
EARLY=${4:-30}
cd "$(mktemp -d)" || exit 1
export XDG_CONFIG_HOME="$PWD/config"  # not the user's remembered window

for MUTE in --mute ""; do
  TOTAL=0
  WORST=0
  for _ in $(seq "$RUNS"); do
    T0=$(date +%s%N)
    T1=$("$PROBE" firstframe $MUTE 2>/dev/null)
    MS=$(( (T1 - T0) / 1000000 ))
    TOTAL=$((TOTAL + MS))
    [ $MS -gt $WORST ] && WORST=$MS
  done
  echo "start to first frame ${MUTE:-(with sound)}: mean $((TOTAL / RUNS)) ms, worst $WORST ms over $RUNS runs"
done

"$PROBE" idle --mute >/dev/null 2>&1 &
P=$!
sleep 1
TICKS=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
C0=$(cpu $P)
SECONDS_IDLE=10
sleep $SECONDS_IDLE
C1=$(cpu $P)
kill -INT $P
wait $P
echo "CPU while waiting for a key: $(echo "scale=3; 100 * ($C1 - $C0) / $TICKS / $SECONDS_IDLE" | bc) % of one core over $SECONDS_IDLE s"

# 100 letters typed into the status line, 50 ms apart, as a name is typed,
# in the default 1280 x 960 window of a full HD screen, for each scale mode.
for MODE in sharp nearest integer; do
  "$KEY_BENCH" type 100 --scale $MODE > keys.out 2>keys.err &
  P=$!
  for _ in $(seq 300); do grep -q ready keys.out 2>/dev/null && break; sleep 0.1; done
  W=$(xdotool search --pid $P --name "KORVA LINT" | head -1)
  xdotool windowfocus --sync "$W" 2>/dev/null || true
  xdotool type --delay 50 "$(printf 'abcdefghijklmnopqrstuvwxyz%.0s' 1 2 3 4 | cut -c1-101)"
  wait $P
  echo "--scale $MODE: $(grep "key to screen" keys.out || cat keys.err)"
done

# Buzzes that score, on the default sharp scaling: each question is put, its
# answer offered, and player 1 buzzes once the answer is typed out (the
# question stands alone for 1.5 s, the five letters take at most 0.65 s), at a
# random moment of the offer's pauses. Each buzz costs a whole question and the
# fanfare, about 5 s.
buzz_run() {  # MODE KIND N: N buzzes of KIND (buzz, early) for delays from $4 ms to $4 + $5 ms
  "$KEY_BENCH" "$2" "$3" --scale "$1" > buzz.out 2>buzz.err &
  P=$!
  for I in $(seq "$3"); do
    for _ in $(seq 300); do
      [ "$(grep -c question buzz.out 2>/dev/null)" -ge "$I" ] && break
      kill -0 $P 2>/dev/null || break
      sleep 0.05
    done
    [ "$I" -eq 1 ] && W=$(xdotool search --pid $P --name "KORVA LINT" | head -1) &&
      { xdotool windowfocus --sync "$W" 2>/dev/null || true; }
    sleep "$(od -An -N2 -tu2 /dev/urandom | awk -v a="$4" -v b="$5" '{printf "%.3f", (a + $1 % b) / 1000}')"
    xdotool key y
  done
  wait $P
}
buzz_run sharp buzz "$BUZZES" 2250 500
echo "--scale sharp, buzzes:"
grep -e "buzz to" -e "game's own" -e "end of the offer" buzz.out || cat buzz.err

# Buzzes early in a long answer, in each scale mode: the rest of the answer is
# drawn after the buzz, and the offer must end at once after the game read the
# key, without waiting for a frame (the question stands 1.5 s, the answer's
# 34 letters take about 2.4 s; the key comes 0.1 to 1.3 s into them).
for MODE in sharp nearest integer; do
  buzz_run $MODE early "$EARLY" 1600 1200
  echo "--scale $MODE, early buzzes:"
  grep -e "reading the buzz" buzz.out || cat buzz.err
done
