#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
if [ ! -x "$build/src/ui/tarvik32" ]; then
  echo "Built the placement rules and their tests; the program itself is not built yet."
  exit 0
fi
exec "$build/src/ui/tarvik32" "$@"
