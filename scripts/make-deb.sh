#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages korvalint_VERSION_ARCH.deb (the game) and
# korvalint-tools_VERSION_ARCH.deb (the content tools) with Debian's build
# flags into build-deb/ and copies them to the directory given (default:
# out/). Prints the two packages' paths last, the game's first.
source "$(dirname "$0")/setup.sh"
install_packages $BUILD_PACKAGES $PACKAGE_PACKAGES
DEB_BUILD="${KORVALINT_DEB_BUILD_DIR:-$ROOT/build-deb}"
OUT="${1:-$ROOT/out}"
# Debian's hardening and reproducibility flags, as a package build uses them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export CPPFLAGS="$(dpkg-buildflags --get CPPFLAGS)"
export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
export LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
# The flags reach only a fresh cache.
rm -f "$DEB_BUILD/CMakeCache.txt"
cmake -S "$ROOT" -B "$DEB_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DKORVALINT_PACKAGE=ON -DKORVALINT_GAME_DIR=games -DKORVALINT_TESTS=OFF -DKORVALINT_BENCH=OFF >/dev/null
cmake --build "$DEB_BUILD" -j "$(nproc)"
(cd "$DEB_BUILD" && rm -f korvalint*.deb && cpack -G DEB >/dev/null)
mkdir -p "$OUT"
for name in korvalint korvalint-tools; do
  deb=$(ls "$DEB_BUILD"/${name}_*.deb)
  cp "$deb" "$OUT/"
  echo "$OUT/$(basename "$deb")"
done
