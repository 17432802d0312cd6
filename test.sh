#!/usr/bin/env bash
# Builds the game and runs every test.
source "$(dirname "$0")/scripts/setup.sh"
install_packages $BUILD_PACKAGES $TEST_PACKAGES
build_game
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)"
