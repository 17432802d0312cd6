# SPDX-License-Identifier: MIT
# Shared by the window's end-to-end scripts (sourced): runs the script again
# inside Xvfb, gives it a scratch directory, and finds the game's window.
if [ -z "${KORVALINT_IN_XVFB:-}" ]; then
  KORVALINT_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The windows remember their places here, not in the user's settings.
export XDG_CONFIG_HOME="$WORK/config"
fail() { echo "FAIL: $*"; exit 1; }

window_of() {  # the window of process $1, once it is shown (a loaded machine may take a while)
  for _ in $(seq 300); do
    W=$(xdotool search --pid "$1" --name "KORVA LINT" 2>/dev/null | head -1)
    [ -n "$W" ] && { echo "$W"; return 0; }
    sleep 0.1
  done
  return 1
}
