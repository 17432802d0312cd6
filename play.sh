#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the game and plays it on the bundled general pack (--pack family for the
# other one). Extra arguments go to the game.
source "$(dirname "$0")/scripts/setup.sh"
install_packages $BUILD_PACKAGES
build_game
exec "$BUILD/korvalint" "$@"
