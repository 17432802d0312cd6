#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the game and runs every test. With --sanitize, the build and the
# suite run under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
source "$(dirname "$0")/scripts/setup.sh"
install_packages $BUILD_PACKAGES $TEST_PACKAGES
if [ "${1:-}" = "--sanitize" ]; then
  BUILD="$ROOT/build-asan"
  build_game -DKORVALINT_WERROR=ON -DKORVALINT_SANITIZE=ON -DKORVALINT_TESTS=ON -DKORVALINT_BENCH=OFF
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/lsan.supp"
else
  build_game -DKORVALINT_WERROR=ON -DKORVALINT_TESTS=ON -DKORVALINT_BENCH=ON
  # The content tools first, so that the C++ suite's summary closes the run.
  (cd "$ROOT" && /usr/bin/python3 -m unittest discover -s tools/tests -q)
fi
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)"
