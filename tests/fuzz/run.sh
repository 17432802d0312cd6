#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) into build-fuzz/
# (or $FUZZ_BUILD) and runs all of them at once for SECONDS each (default 60).
#   tests/fuzz/run.sh [SECONDS] [TARGET...]
# The seed corpora in tests/fuzz/corpus/ are only read; what a run finds goes
# to build-fuzz/corpus/<target>/, crashes to build-fuzz/artifacts/, logs to
# build-fuzz/logs/. Exit status 1 when any target found a fault.
source "$(dirname "$0")/../../scripts/setup.sh"
install_packages cmake ninja-build pkg-config libpng-dev zlib1g-dev nlohmann-json3-dev \
  hershey-fonts-data console-setup-linux clang libclang-rt-14-dev
SECONDS_EACH="${1:-60}"
shift || true
BUILD="${FUZZ_BUILD:-$ROOT/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVALINT_FUZZ=ON -DKORVALINT_WERROR=ON -DKORVALINT_SDL=OFF -DKORVALINT_TESTS=OFF -DKORVALINT_BENCH=OFF >/dev/null
cmake --build "$BUILD" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$ROOT"/tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" _fuzz.cpp)"); done
fi
mkdir -p "$BUILD/logs" "$BUILD/artifacts"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
declare -A pids
for t in "${targets[@]}"; do
  mkdir -p "$BUILD/corpus/$t"
  max_len=4096
  [ "$t" = picture_loader ] && max_len=32768
  "$BUILD/tests/fuzz/${t}_fuzz" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$t-" \
    "$BUILD/corpus/$t" "$ROOT/tests/fuzz/corpus/$t" >"$BUILD/logs/$t.log" 2>&1 &
  pids[$t]=$!
done
status=0
printf '%-16s %12s %10s %10s %10s %s\n' target executions cov_start cov_end new_inputs result
for t in "${targets[@]}"; do
  result=ok
  wait "${pids[$t]}" || { result="FAULT (see build-fuzz/logs/$t.log)"; status=1; }
  log="$BUILD/logs/$t.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1 || true)
  start=$(grep -m1 'INITED' "$log" | sed -n 's/.* cov: \([0-9]*\).*/\1/p' || true)
  end=$(grep ' cov: ' "$log" | tail -1 | sed -n 's/.* cov: \([0-9]*\).*/\1/p' || true)
  added=$(sed -n 's/^stat::new_units_added: *//p' "$log" | tail -1 || true)
  printf '%-16s %12s %10s %10s %10s %s\n' "$t" "${runs:-?}" "${start:-?}" "${end:-?}" "${added:-?}" "$result"
done
exit $status
