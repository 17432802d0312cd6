#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two builds of the packages from two clones of the repository's HEAD, in
# directories of different names and depths and under different umasks, must
# be identical byte for byte, as the reproducible-builds project checks them.
# A difference is shown by diffoscope when it is installed, otherwise by the
# files that differ. The second build's source and packages are left in the
# directory given (for tests/shell/package_test.sh), else thrown away.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
KEEP="${1:-}"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fail() { echo "reproducible test: FAIL $*" >&2; exit 1; }
if [ -n "$(git -C "$ROOT" status --porcelain --untracked-files=no)" ]; then
  echo "reproducible test: the tree has changes not committed; it builds HEAD"
fi
a="$TMP/a/korvalint"
b="$TMP/elsewhere/at/another/depth/korvalint-clone"
for clone in "$a" "$b"; do
  git clone -q --no-hardlinks "$ROOT" "$clone"
done
(umask 022 && "$a/scripts/make-deb.sh" "$TMP/out-a" >/dev/null)
(umask 002 && "$b/scripts/make-deb.sh" "$TMP/out-b" >/dev/null)
different=()
for f in "$TMP/out-a"/*; do
  name=$(basename "$f")
  # The build's record names the build's own path and time.
  [[ $name == *.buildinfo || $name == *.changes ]] && continue
  [ -f "$TMP/out-b/$name" ] || fail "only the first build made $name"
  cmp -s "$f" "$TMP/out-b/$name" || different+=("$name")
done
if [ ${#different[@]} -gt 0 ]; then
  for name in "${different[@]}"; do
    echo "reproducible test: $name differs"
    if command -v diffoscope >/dev/null; then
      diffoscope "$TMP/out-a/$name" "$TMP/out-b/$name" | head -n 200 || true
    elif [[ $name == *.deb ]]; then
      mkdir -p "$TMP/x-a/$name" "$TMP/x-b/$name"
      dpkg-deb -R "$TMP/out-a/$name" "$TMP/x-a/$name"
      dpkg-deb -R "$TMP/out-b/$name" "$TMP/x-b/$name"
      diff -rq "$TMP/x-a/$name" "$TMP/x-b/$name" || true
    fi
  done
  fail "${#different[@]} of the files differ between the two builds"
fi
echo "reproducible test: ok ($(cd "$TMP/out-a" && ls | grep -cv -e buildinfo -e changes) files identical)"
if [ -n "$KEEP" ]; then
  mkdir -p "$KEEP"
  cp "$TMP/out-b"/* "$KEEP/"
fi
