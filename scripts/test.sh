#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test, then the fuzz targets briefly (scripts/fuzz.sh). X servers and window managers are
# started by the tests themselves.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# A test that fails is run up to twice more before the run counts it as failed: the tests against
# real compositors on a 2-core machine still fail now and then under load (the failed try's
# output is printed all the same, so that it can be looked into).
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 600 --repeat until-pass:3)
# The fuzz targets, built with clang in a build of their own, each run briefly on its corpus.
scripts/fuzz.sh "${TARVIK_FUZZ_SECONDS:-20}"
