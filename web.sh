#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser edition into build/web/, from the same CMakeLists.txt as
# the program; the page (index.html and its files, nothing else) is
# build/web/site/: serve that folder with any static file server, or copy it
# to one.
source "$(dirname "$0")/scripts/setup.sh"
install_packages $WEB_PACKAGES
# Debian's emscripten finds its node modules here, and keeps its library cache
# read-only; nothing it needs is fetched.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$ROOT" -B "$WEB_BUILD" -G Ninja >/dev/null
cmake --build "$WEB_BUILD" -j "$(nproc)"
echo "Built $WEB_BUILD/site/index.html; serve it with: python3 -m http.server -d $WEB_BUILD/site 8000"
