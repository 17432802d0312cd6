#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package as a player gets it: built, checked by lintian, installed
# with dpkg, played by an ordinary user (another uid with its own HOME) on a
# key script and in two robot games, and removed again, leaving nothing behind.
# Needs root (dpkg, setpriv) and lintian.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
if [ "$(id -u)" -ne 0 ]; then
  echo "package test: needs root for dpkg -i" >&2
  exit 1
fi
if dpkg-query -W korvalint >/dev/null 2>&1; then
  echo "package test: korvalint is installed already; remove it first" >&2
  exit 1
fi
TMP=$(mktemp -d)
chmod 755 "$TMP"
PLAYER=65534
cleanup() {
  dpkg -r korvalint >/dev/null 2>&1 || true
  rm -rf "$TMP"
}
trap cleanup EXIT
fail() { echo "package test: FAIL $*" >&2; exit 1; }

deb=$("$ROOT/scripts/make-deb.sh" "$TMP/out" | tail -n 1)
case "$(basename "$deb")" in
  korvalint_*_amd64.deb) ;;
  *) fail "unexpected package name $deb" ;;
esac
echo "package test: lintian"
lintian --fail-on error --tag-display-limit 0 "$deb"

dpkg -i "$deb" >/dev/null
before=$(find /usr/share/korvalint -printf '%p %s %T@\n' | sort)

mkdir -m 755 "$TMP/home"
chown "$PLAYER:$PLAYER" "$TMP/home"
printf 'x\nn\nx\nx\nx\n' > "$TMP/keys"
as_player() {
  (cd "$TMP/home" && env -u XDG_DATA_HOME HOME="$TMP/home" \
    setpriv --reuid=$PLAYER --regid=$PLAYER --clear-groups -- "$@")
}
code=0
as_player /usr/games/korvalint --headless --keys "$TMP/keys" --trace "$TMP/home/trace" || code=$?
[ "$code" -eq 130 ] || fail "korvalint --headless on the key script ended with $code, not 130"
grep -q '"s":"Umfang:"' "$TMP/home/trace" || fail "the installed game did not reach its size screen"
for pack in general family; do
  as_player /usr/games/korvalint-check /usr/share/korvalint/content/$pack || fail "korvalint-check on the $pack pack"
done
as_player /usr/games/korvalint --pack family --headless --keys "$TMP/keys" --trace "$TMP/home/trace" || code=$?
grep -q 'Fragen für die ganze Familie' "$TMP/home/trace" || fail "the installed game did not load the family pack"
as_player /usr/games/korvalint-picture --help >/dev/null || fail "korvalint-picture does not start"
as_player /usr/games/korvalint-catalogue export /usr/share/korvalint/content/general/015 "$TMP/home/q.csv" \
  || fail "korvalint-catalogue export"
# Docker's Debian images leave manual pages out of what dpkg installs: look into the package.
listing=$(dpkg-deb -c "$deb")
for f in man/man6/korvalint.6.gz man/man1/korvalint-check.1.gz applications/korvalint.desktop \
         icons/hicolor/48x48/apps/korvalint.png doc/korvalint/copyright; do
  grep -q "/usr/share/$f\$" <<<"$listing" || fail "the package has no /usr/share/$f"
done
# Two games from the menu's command, each its own run; the second shows the first's player.
/usr/bin/python3 "$ROOT/tests/python/score_files.py" /usr/games/korvalint /usr/share/korvalint/content/general \
  || fail "the installed game's high scores"
after=$(find /usr/share/korvalint -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "the players changed files under /usr/share/korvalint"

dpkg -r korvalint >/dev/null
! dpkg-query -W -f='${Status}' korvalint 2>/dev/null | grep -q "install ok" || fail "still installed"
[ ! -e /usr/games/korvalint ] && [ ! -e /usr/share/korvalint ] || fail "files left after removal"
echo "package test: ok ($(basename "$deb"))"
