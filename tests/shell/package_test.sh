#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages as a player and a content author get them: built from
# the source package by scripts/make-deb.sh (or taken from the directory
# given, as tests/shell/reproducible_test.sh leaves them), checked by
# lintian (the source and both packages, pedantic, every tag left explained
# in debian/*lintian-overrides), by appstreamcli and desktop-file-validate,
# installed with dpkg and found in the system's software catalogue, the game
# played by an ordinary user (another uid with its own HOME) on a key script
# and in two robot games, each tool run by that user and by root, and both
# purged again, leaving nothing under /usr that dpkg does not know. Then the
# upgrade from the last release, korvalint 0.1.0 (one package with the
# tools), built from its commit: the new packages installed over it by dpkg
# in either order leave nothing of it behind.
# Needs root (dpkg, setpriv), lintian, appstream, desktop-file-utils and
# the repository's history.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
# The last commit of korvalint 0.1.0, the single package.
OLD_RELEASE=f3f2838f5839c1de447dc453b2b40ec8f398d220
if [ "$(id -u)" -ne 0 ]; then
  echo "package test: needs root for dpkg -i" >&2
  exit 1
fi
for p in korvalint korvalint-tools; do
  if dpkg-query -W -f='${Status}' $p 2>/dev/null | grep -q 'ok installed'; then
    echo "package test: $p is installed already; remove it first" >&2
    exit 1
  fi
done
# The tools run as root must be free to write Python's caches, as on a
# user's machine, so that the test sees them cleaned.
unset PYTHONDONTWRITEBYTECODE
TMP=$(mktemp -d)
chmod 755 "$TMP"
PLAYER=65534
cleanup() {
  dpkg --purge korvalint-tools korvalint >/dev/null 2>&1 || true
  rm -rf "$TMP"
}
trap cleanup EXIT
fail() { echo "package test: FAIL $*" >&2; exit 1; }
# Every name under /usr, with what a link points to.
usr_names() { find /usr -xdev -printf '%p -> %l\n' 2>/dev/null | sort; }
# What is under /usr that was not there before the install ($before) and that no package owns.
left_under_usr() {
  comm -13 <(echo "$before") <(usr_names) | sed 's/ -> .*//' | while read -r p; do
    dpkg -S "$p" >/dev/null 2>&1 || echo "$p"
  done
}

if [ $# -ge 1 ]; then
  debs=("$(ls "$1"/korvalint_*.deb)" "$(ls "$1"/korvalint-tools_*.deb)")
  changes=$(ls "$1"/korvalint_*.changes)
else
  mapfile -t debs < <("$ROOT/scripts/make-deb.sh" "$TMP/out" | tail -n 2)
  changes=$(ls "$TMP/out"/korvalint_*.changes)
fi
game_deb=${debs[0]} tools_deb=${debs[1]}
case "$(basename "$game_deb") $(basename "$tools_deb")" in
  "korvalint_"*"_amd64.deb korvalint-tools_"*"_amd64.deb") ;;
  *) fail "unexpected package names ${debs[*]}" ;;
esac

echo "package test: lintian"
# lintian reads all of a binary for misspelt English, its machine code too: a
# "word" that stands only in the executable code is not text, and which such
# words a build holds changes with any change to the code. Every other tag
# must be explained in debian/*lintian-overrides.
lintian --pedantic --display-info --display-experimental --fail-on none --tag-display-limit 0 \
  "$changes" "$game_deb" "$tools_deb" >"$TMP/lintian.txt" || fail "lintian did not run: $(cat "$TMP/lintian.txt")"
# What each package holds, unpacked once for the checks below.
mkdir "$TMP/game" "$TMP/tools"
dpkg-deb -x "$game_deb" "$TMP/game"
dpkg-deb -x "$tools_deb" "$TMP/tools"
only_in_code() {  # WORD FILE: WORD stands in FILE's executable code and, as a word, in none of its data
  local file="$TMP/game/$2" section
  [ -f "$file" ] || file="$TMP/tools/$2"
  objcopy -O binary --only-section=.text "$file" "$TMP/section" && grep -qaF -- "$1" "$TMP/section" || return 1
  # lintian reads words between non-letters: "controllers" in a message is
  # no "controll", although that is where a piece of code's bytes came from.
  case $1 in ''|*[!A-Za-z]*) return 1 ;; esac  # (no =~: the caller's BASH_REMATCH is still read)
  for section in .rodata .data .data.rel.ro; do
    objcopy -O binary --only-section=$section "$file" "$TMP/section" &&
      LC_ALL=C grep -qaE -- "(^|[^A-Za-z])$1([^A-Za-z]|\$)" "$TMP/section" && return 1
  done
  return 0
}
unexplained=0
while read -r line; do
  if [[ $line =~ ^I:\ [a-z-]+:\ spelling-error-in-binary\ ([^ ]+)\ .*\[([^]]+)\]$ ]] &&
     only_in_code "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"; then
    echo "package test: lintian's \"${BASH_REMATCH[1]}\" in ${BASH_REMATCH[2]} is machine code, not text"
  else
    echo "$line"
    unexplained=1
  fi
done < <(grep -E '^[EWIPX]: ' "$TMP/lintian.txt" || true)
[ $unexplained -eq 0 ] || fail "lintian has tags that are not explained"

# What each package holds: the game alone in /usr/games, the tools in /usr/bin.
game_files=$(dpkg-deb -c "$game_deb" | awk '{print $6}' | sed 's,^\.,,')
tools_files=$(dpkg-deb -c "$tools_deb" | awk '{print $6}' | sed 's,^\.,,')
[ "$(grep '^/usr/games/.' <<<"$game_files$tools_files")" = /usr/games/korvalint ] \
  || fail "/usr/games holds more than the game"
grep -q '^/usr/bin/' <<<"$game_files" && fail "the game's package puts programs into /usr/bin"
for f in /usr/share/man/man6/korvalint.6.gz /usr/share/applications/org.example.korvalint.desktop \
         /usr/share/metainfo/org.example.korvalint.metainfo.xml /usr/share/icons/hicolor/48x48/apps/korvalint.png \
         /usr/share/doc/korvalint/copyright /usr/share/doc/korvalint/changelog.Debian.gz \
         /usr/share/korvalint/content/general/015; do
  grep -qx "$f" <<<"$game_files" || fail "the game's package has no $f"
done
for f in /usr/bin/korvalint-check /usr/bin/korvalint-catalogue /usr/bin/korvalint-picture \
         /usr/share/man/man1/korvalint-check.1.gz /usr/share/man/man1/korvalint-picture.1.gz \
         /usr/share/man/man1/korvalint-catalogue.1.gz /usr/share/doc/korvalint-tools/copyright \
         /usr/share/doc/korvalint-tools/changelog.Debian.gz; do
  grep -qx "$f" <<<"$tools_files" || fail "the tools' package has no $f"
done
# The game needs its libraries and nothing of the tools': no Python, no image library of Pillow's.
game_depends=$(dpkg-deb -f "$game_deb" Depends)
grep -Eq 'python|pil|rsvg' <<<"$game_depends" && fail "the game depends on the tools' needs: $game_depends"
tools_control=$(dpkg-deb -f "$tools_deb" Depends Recommends)
# The catalogue tool is Python; the picture tool is compiled and renders SVG with rsvg-convert.
grep -Eq 'python3(:any)?' <<<"$tools_control" && grep -q 'Recommends: librsvg2-bin' <<<"$tools_control" \
  || fail "the tools' package does not name Python and rsvg: $tools_control"
grep -q 'pil' <<<"$tools_control" && fail "the tools' package still depends on Pillow: $tools_control"

echo "package test: appstreamcli"
appstreamcli validate --pedantic --no-net "$TMP/game/usr/share/metainfo/org.example.korvalint.metainfo.xml" \
  || fail "appstreamcli finds fault with the metadata"
desktop-file-validate "$TMP/game/usr/share/applications/org.example.korvalint.desktop" \
  || fail "desktop-file-validate finds fault with the menu entry"
# The desktop ties the window to its menu entry by the window's class.
grep -qx 'StartupWMClass=korvalint' "$TMP/game/usr/share/applications/org.example.korvalint.desktop" \
  || fail "the menu entry does not name the window's class"
[ "$(dpkg-deb -f "$game_deb" Suggests)" = korvalint-tools ] || fail "the game does not suggest its tools"
# Documents as dh_compress leaves them: over 4 kB compressed, the copyright file as it is.
big=$(find "$TMP/game/usr/share/doc" "$TMP/tools/usr/share/doc" -type f ! -name '*.gz' ! -name copyright -size +4k)
[ -z "$big" ] || fail "documents over 4 kB left uncompressed: $big"
# One version and one release day: the package, the changelog, the manual
# pages, the metadata; the programs name the version without its Debian revision.
version=$(dpkg-deb -f "$game_deb" Version)
upstream=${version%-*}
changelog=$(zcat "$TMP/game/usr/share/doc/korvalint/changelog.Debian.gz")
head -n 1 <<<"$changelog" | grep -q "^korvalint ($version) " || fail "the changelog's entry is not $version"
day=$(grep -m 1 '^ -- ' <<<"$changelog" | sed 's/.*>  //')
iso=$(date -u -d "$day" +%F) || fail "the changelog's day '$day' is no date"
for page in "$TMP/game/usr/share/man/man6/korvalint.6.gz" "$TMP/tools/usr/share/man/man1/"*.gz; do
  zcat "$page" | head -n 1 | grep -q "\"$iso\" \"korvalint $upstream\"" \
    || fail "$(basename "$page") does not carry $iso and $upstream"
done
grep -q "<release version=\"$upstream\" date=\"$iso\">" "$TMP/game/usr/share/metainfo/"*.xml \
  || fail "the metadata's release is not $upstream of $iso"

before=$(usr_names)
dpkg -i "$game_deb" "$tools_deb" >/dev/null
content_before=$(find /usr/share/korvalint -printf '%p %s %T@\n' | sort)
# The system's software catalogue, which software centres read, now has the game.
appstreamcli refresh-cache --force >/dev/null 2>&1 || true
catalogue=$(LANG=C.UTF-8 appstreamcli get org.example.korvalint --details 2>&1) || fail "the catalogue lacks the game: $catalogue"
for want in "Name: KORVA LINT" "Icon: korvalint" "Default Screenshot URL: https://" "Binaries: korvalint"; do
  grep -qF "$want" <<<"$catalogue" || fail "the catalogue's entry has no '$want': $catalogue"
done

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
[ "$(/usr/games/korvalint --version)" = "korvalint $upstream" ] || fail "korvalint --version is not $upstream"
german_day=$(date -u -d "$iso" +%d.%m.%Y)
grep -q "Version $upstream vom $german_day" "$TMP/home/trace" \
  || fail "the notice page's version row does not name $upstream of $german_day"
as_player /usr/games/korvalint --pack family --headless --keys "$TMP/keys" --trace "$TMP/home/trace" || code=$?
grep -q 'Fragen für die ganze Familie' "$TMP/home/trace" || fail "the installed game did not load the family pack"

# Each tool, run by the player and by root (whose run could leave Python's caches behind).
cp "$ROOT/packaging/screenshots/welcome.png" "$TMP/home/image.png"
echo '<svg xmlns="http://www.w3.org/2000/svg" width="60" height="30"><circle cx="30" cy="15" r="12"/></svg>' \
  >"$TMP/home/drawing.svg"
chmod 644 "$TMP/home/image.png" "$TMP/home/drawing.svg"
for who in as_player env; do
  out="$TMP/home/$who"
  $who mkdir -p "$out"
  for tool in korvalint-check korvalint-catalogue korvalint-picture; do
    [ "$($who /usr/bin/$tool --version)" = "$tool $upstream" ] || fail "$tool --version ($who)"
  done
  for pack in general family; do
    $who /usr/bin/korvalint-check /usr/share/korvalint/content/$pack >/dev/null \
      || fail "korvalint-check on the $pack pack ($who)"
  done
  $who /usr/bin/korvalint-catalogue export /usr/share/korvalint/content/general/015 "$out/q.csv" \
    || fail "korvalint-catalogue export ($who)"
  $who /usr/bin/korvalint-catalogue import "$out/q.csv" "$out/015" >/dev/null \
    || fail "korvalint-catalogue import ($who)"
  cmp -s "$out/015" /usr/share/korvalint/content/general/015 || fail "the catalogue did not come back whole ($who)"
  $who /usr/bin/korvalint-picture "$TMP/home/image.png" "$out/pic" >/dev/null || fail "korvalint-picture ($who)"
  [ -s "$out/pic" ] || fail "korvalint-picture wrote nothing ($who)"
  if command -v rsvg-convert >/dev/null; then
    $who /usr/bin/korvalint-picture --drawing "$TMP/home/drawing.svg" "$out/svg" >/dev/null \
      || fail "korvalint-picture on an SVG ($who)"
  fi
done
# Two games from the menu's command, each its own run; the second shows the first's player.
/usr/bin/python3 "$ROOT/tests/python/score_files.py" /usr/games/korvalint /usr/share/korvalint/content/general \
  || fail "the installed game's high scores"
content_after=$(find /usr/share/korvalint -printf '%p %s %T@\n' | sort)
[ "$content_before" = "$content_after" ] || fail "the players changed files under /usr/share/korvalint"

dpkg --purge korvalint-tools korvalint >"$TMP/purge" 2>&1 || fail "purge: $(cat "$TMP/purge")"
! grep -i 'warning' "$TMP/purge" || fail "the purge warned"
for p in korvalint korvalint-tools; do
  ! dpkg-query -W -f='${Status}' $p 2>/dev/null | grep -q 'ok installed' || fail "$p still installed"
done
appstreamcli refresh-cache --force >/dev/null 2>&1 || true
left=$(left_under_usr)
[ -z "$left" ] || fail "left under /usr after the purge: $left"

echo "package test: the upgrade from korvalint 0.1.0"
git -C "$ROOT" cat-file -e "$OLD_RELEASE^{commit}" 2>/dev/null \
  || fail "the repository's history lacks 0.1.0's commit $OLD_RELEASE (a shallow clone?)"
mkdir "$TMP/old"
git -C "$ROOT" archive "$OLD_RELEASE" | tar -x -C "$TMP/old"
old_deb=$(KORVALINT_DEB_BUILD_DIR="$TMP/old/build-deb" "$TMP/old/scripts/make-deb.sh" "$TMP/old/out" 2>&1 | tail -n 1)
[ "$(dpkg-deb -f "$old_deb" Package Version)" = "$(printf 'Package: korvalint\nVersion: 0.1.0')" ] \
  || fail "0.1.0's commit built $old_deb"
old_files=$(dpkg-deb -c "$old_deb" | awk '{print $6}' | sed 's,^\.,,; s,/$,,')
new_files=$(printf '%s\n%s\n' "$game_files" "$tools_files" | sed 's,/$,,')
gone=$(comm -23 <(sort -u <<<"$old_files") <(sort -u <<<"$new_files"))
# One dpkg run with the game first; one with the tools first, which dpkg
# takes only with leave to deconfigure 0.1.0 for a moment (as apt gives it:
# the tools' Breaks ask for that); and the game and then the tools in two
# runs, after the tools alone were refused.
upgrade() {  # ORDER: installs the new packages over 0.1.0 in that order
  case $1 in
    "game tools") dpkg -i "$game_deb" "$tools_deb" ;;
    "tools game") dpkg -i --auto-deconfigure "$tools_deb" "$game_deb" ;;
    "game; tools")
      ! dpkg -i "$tools_deb" >/dev/null 2>&1 || fail "the tools were let in beside 0.1.0"
      [ "$(dpkg-query -W -f='${Version} ${Status}' korvalint)" = "0.1.0 install ok installed" ] \
        || fail "the refused tools changed 0.1.0"
      dpkg -i "$game_deb" && dpkg -i "$tools_deb" ;;
  esac
}
for order in "game tools" "tools game" "game; tools"; do
  dpkg -i "$old_deb" >/dev/null
  # A tool run by root leaves Python's caches in 0.1.0's tools directory.
  /usr/games/korvalint-catalogue export /usr/share/korvalint/content/general/015 "$TMP/old.csv" >/dev/null
  [ -n "$(find /usr/share/korvalint/tools -name __pycache__)" ] || fail "0.1.0's tool left no cache to clean"
  upgrade "$order" >"$TMP/upgrade" 2>&1 || fail "the upgrade ($order): $(cat "$TMP/upgrade")"
  ! grep -i 'warning' "$TMP/upgrade" || fail "the upgrade ($order) warned"
  for p in korvalint korvalint-tools; do
    [ "$(dpkg-query -W -f='${Version} ${Status}' $p)" = "$version install ok installed" ] \
      || fail "$p is not $version after the upgrade ($order)"
  done
  while read -r f; do
    [ -z "$f" ] || [ ! -e "$f" ] && [ ! -L "$f" ] || fail "0.1.0's $f is left after the upgrade ($order)"
  done <<<"$gone"
  [ ! -e /usr/share/korvalint/tools ] || fail "0.1.0's tools directory is left ($order): $(find /usr/share/korvalint/tools)"
  [ "$(/usr/bin/korvalint-picture --version)" = "korvalint-picture $upstream" ] || fail "the tools after the upgrade ($order)"
  dpkg --purge korvalint-tools korvalint >"$TMP/purge" 2>&1 || fail "purge after the upgrade: $(cat "$TMP/purge")"
  ! grep -i 'warning' "$TMP/purge" || fail "the purge after the upgrade ($order) warned"
  left=$(left_under_usr)
  [ -z "$left" ] || fail "left under /usr after the upgrade ($order) and the purge: $left"
  rm -f "$TMP/upgrade"
done
echo "package test: ok ($(basename "$game_deb") $(basename "$tools_deb"))"
