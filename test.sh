#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the game and runs every test, the browser and the phones' tests in
# Chromium, Firefox ESR and WebKit included. With --sanitize, the build and
# the suite run under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/). The summary names every test that could not run here.
source "$(dirname "$0")/scripts/setup.sh"
install_packages $BUILD_PACKAGES $TEST_PACKAGES $WEB_PACKAGES $WEB_TEST_PACKAGES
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
status=0
ctest --output-on-failure -j "$(nproc)" || status=$?
# The tests that need a browser, Xvfb or the window are left out of the suite
# where those are missing (the sanitizer build leaves out the page and the
# races by design): say which, never silently.
listed=$(ctest -N | sed -n 's/^ *Test *#[0-9]*: //p')
wanted=(web_end_to_end web_engine_firefox web_engine_webkit web_editor phones_end_to_end phones_fair_buzz
        phones_remote_end_to_end)
left=()
for t in "${wanted[@]}"; do
  grep -qx "$t" <<<"$listed" || left+=("$t")
done
if [ ${#left[@]} -gt 0 ]; then
  echo "Not run here: ${left[*]}; cmake says why:"
  cmake -S "$ROOT" -B "$BUILD" 2>/dev/null | grep -iE "left out|leaves out" || true
  [ "${1:-}" != "--sanitize" ] || echo "-- the sanitizer build leaves out the fairness race (phones_fair_buzz)"
else
  echo "The browser and phone tests ran: ${wanted[*]}"
fi
exit $status
