#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the source package and, from it, the Debian packages
# korvalint_VERSION_ARCH.deb (the game) and korvalint-tools_VERSION_ARCH.deb
# (the content tools) with dpkg-buildpackage, as Debian's own builders do:
# the upstream tarball is made from the tree (its committed and new files,
# without debian/ and without build output), unpacked into build-deb/ and
# built there. The results go to the directory given (default: out/); the
# two packages' paths are printed last, the game's first.
source "$(dirname "$0")/setup.sh"
install_packages $BUILD_PACKAGES $PACKAGE_PACKAGES
DEB_BUILD="${KORVALINT_DEB_BUILD_DIR:-$ROOT/build-deb}"
OUT="${1:-$ROOT/out}"
version=$(dpkg-parsechangelog -l "$ROOT/debian/changelog" -S Version)
upstream=${version%-*}
# Every date a build writes is the newest changelog entry's (dpkg-buildpackage
# sets it so too), so that two builds of one source are alike.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$ROOT/debian/changelog" -S Timestamp)
export SOURCE_DATE_EPOCH
rm -rf "$DEB_BUILD"
mkdir -p "$DEB_BUILD/korvalint-$upstream"
if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files() { git -C "$ROOT" ls-files -z --cached --others --exclude-standard | grep -zv '^debian/'; }
else
  files() { (cd "$ROOT" && find . -path ./.git -prune -o -path './build*' -prune -o -path ./out -prune \
               -o -path ./debian -prune -o ! -type d -printf '%P\0'); }
fi
files | (cd "$ROOT" && xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
  tar -C "$ROOT" --null -T - --sort=name --mtime="@$SOURCE_DATE_EPOCH" --clamp-mtime --owner=0 --group=0 \
      --numeric-owner --mode=go-w --transform="s,^,korvalint-$upstream/," -cf - |
  xz -6 -T1 > "$DEB_BUILD/korvalint_$upstream.orig.tar.xz"
tar -C "$DEB_BUILD" -xf "$DEB_BUILD/korvalint_$upstream.orig.tar.xz"
cp -a "$ROOT/debian" "$DEB_BUILD/korvalint-$upstream/"
(cd "$DEB_BUILD/korvalint-$upstream" && dpkg-buildpackage -us -uc -j"$(nproc)" >"$DEB_BUILD/build.log" 2>&1) ||
  { tail -n 40 "$DEB_BUILD/build.log" >&2; echo "make-deb.sh: dpkg-buildpackage failed: $DEB_BUILD/build.log" >&2; exit 1; }
mkdir -p "$OUT"
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
# Everything the upload names: the source package, the packages and their
# debug symbols, the build's record.
(cd "$DEB_BUILD" && dcmd cp "korvalint_${version}_$arch.changes" "$OUT/")
for name in korvalint korvalint-tools; do
  echo "$OUT/${name}_${version}_$arch.deb"
done
