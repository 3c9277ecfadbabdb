#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in build-fuzz and runs each for a while,
# starting from its committed seed corpus in tests/fuzz/corpus/. New inputs go to a scratch
# directory, never into the committed corpus; a finding is kept in build-fuzz/findings/.
#   scripts/fuzz.sh [seconds per target]   (default 20, or TARVIK_FUZZ_SECONDS)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${TARVIK_FUZZ_SECONDS:-20}}"
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTARVIK_BUILD_FUZZERS=ON -DTARVIK_BUILD_GUI=OFF -DTARVIK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
mkdir -p "$build/findings"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=0
for corpus in tests/fuzz/corpus/*/; do
  name="$(basename "$corpus")"
  scratch="$(mktemp -d)"
  echo "== ${name}_fuzzer, ${seconds} s"
  if ! "$build/tests/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/findings/${name}-" "$scratch" "$corpus" \
      >"$build/findings/${name}.log" 2>&1; then
    failed=1
    echo "${name}_fuzzer found a fault:"
    tail -n 40 "$build/findings/${name}.log"
  fi
  grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$build/findings/${name}.log" | tr '\n' ' '
  echo
  rm -rf "$scratch"
done
exit "$failed"
