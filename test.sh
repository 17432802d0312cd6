#!/usr/bin/env bash
# Builds the game and runs every test.
source "$(dirname "$0")/scripts/setup.sh"
install_packages $BUILD_PACKAGES $TEST_PACKAGES
build_game
# The content tools first, so that the C++ suite's summary closes the run.
(cd "$ROOT" && /usr/bin/python3 -m unittest discover -s tools/tests -q)
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)"
