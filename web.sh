#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser edition into build/web/ (index.html and its files), from
# the same CMakeLists.txt as the program: serve that folder with any static
# file server and open it.
source "$(dirname "$0")/scripts/setup.sh"
install_packages $WEB_PACKAGES
# Debian's emscripten finds its node modules here, and keeps its library cache
# read-only; nothing it needs is fetched.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$ROOT" -B "$WEB_BUILD" -G Ninja >/dev/null
cmake --build "$WEB_BUILD" -j "$(nproc)"
echo "Built $WEB_BUILD/index.html; serve it with: python3 -m http.server -d $WEB_BUILD 8000"
