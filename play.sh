#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the game and plays it on the bundled general pack (--pack family for the
# other one). Extra arguments go to the game. Only the game is built, and only
# what it needs is installed: the tests and benchmarks are ./test.sh's.
source "$(dirname "$0")/scripts/setup.sh"
install_packages $BUILD_PACKAGES
build_game -DKORVALINT_TESTS=OFF -DKORVALINT_BENCH=OFF --target korvalint
exec "$BUILD/korvalint" "$@"
