# SPDX-License-Identifier: MIT
# Shared by the window's end-to-end scripts (sourced): runs the script again
# inside Xvfb, gives it a scratch directory, and finds the game's window.
# A loaded machine (other builds, the sanitizer build) may take seconds for
# what takes milliseconds alone: every wait is for a condition, with a long
# limit, never a fixed pause that a busy machine can outlast.
if [ -z "${KORVALINT_IN_XVFB:-}" ]; then
  KORVALINT_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The windows remember their places here, not in the user's settings.
export XDG_CONFIG_HOME="$WORK/config"
fail() { echo "FAIL: $*"; exit 1; }

# How long a wait may last before it counts as failed, in seconds.
WAIT_LIMIT=${KORVALINT_WAIT_LIMIT:-60}

wait_for() {  # runs the command "$@" until it succeeds; false after WAIT_LIMIT seconds
  _end=$(($(date +%s) + WAIT_LIMIT))
  until "$@"; do
    [ "$(date +%s)" -lt "$_end" ] || { echo "waited $WAIT_LIMIT s in vain for: $*" >&2; return 1; }
    sleep 0.05
  done
}

window_of() {  # the window of process $1, once it is shown
  _end=$(($(date +%s) + WAIT_LIMIT))
  for _ in $(seq 100000); do
    W=$(xdotool search --onlyvisible --pid "$1" --name "KORVA LINT" 2>/dev/null | head -1)
    [ -n "$W" ] && { echo "$W"; return 0; }
    kill -0 "$1" 2>/dev/null || return 1
    [ "$(date +%s)" -lt "$_end" ] || return 1
    sleep 0.05
  done
  return 1
}

# On a loaded machine a connection to Xvfb fails now and then (measured: 2 of
# 400 at a load of 30), for the program as for xdotool. The program must then
# end saying so rather than run on without a window, and is started again.
export SDL_VIDEODRIVER=x11

start() {  # OUT ERR COMMAND...: starts COMMAND in the background; sets P and W (its window)
  _out=$1 _err=$2
  shift 2
  for _ in 1 2 3 4 5; do
    "$@" >"$_out" 2>"$_err" &
    P=$!
    W=$(window_of $P) && return 0
    kill -0 $P 2>/dev/null && return 1
    wait $P
    grep -q "cannot open a window" "$_err" || return 1
  done
  return 1
}

xdo() {  # xdotool "$@", again when it could not reach the server (and so did nothing)
  for _ in 1 2 3 4 5; do
    xdotool "$@" 2>"$WORK/xdo.err" && return 0
    grep -q "open display" "$WORK/xdo.err" || { cat "$WORK/xdo.err" >&2; return 1; }
    sleep 0.1
  done
  return 1
}
