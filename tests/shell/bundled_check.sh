#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# bundled_check.sh CHECKER PACK_DIR: the pack passes the checker without errors,
# and every warning it still gets is explained in the pack's NOTES, where each
# one is quoted on a line of its own as "    file:line: warning: message"
# (the file named without its directory).
set -uo pipefail
checker="$1" pack="$2"
out="$("$checker" "$pack")"
code=$?
printf '%s\n' "$out"
if [ "$code" -ne 0 ]; then
  echo "FAIL: the checker finds errors in $pack"
  exit 1
fi
unexplained=0
while IFS= read -r line; do
  case "$line" in *": warning: "*) ;; *) continue ;; esac
  short="${line#"$pack"/}"
  if ! grep -qxF "    $short" "$pack/NOTES" 2>/dev/null; then
    echo "FAIL: not explained in $pack/NOTES: $short"
    unexplained=1
  fi
done <<< "$out"
exit "$unexplained"
