#!/bin/sh
# SPDX-License-Identifier: MIT
# Figures of the window backend under Xvfb: the time from start to the first
# presented frame, and the CPU used while the game waits for a key.
# Usage: bench/sdl_window_bench.sh BUILD_DIR [RUNS]
set -u
if [ -z "${KORVALINT_IN_XVFB:-}" ]; then
  KORVALINT_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi
PROBE=$(realpath "$1/tests/sdl_probe")
RUNS=${2:-20}
cd "$(mktemp -d)" || exit 1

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
