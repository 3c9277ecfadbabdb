#!/usr/bin/env bash
# Builds the program and its tests in a Debian 13 root (GCC 14, Qt 6.8), with the project's
# warnings on and every warning an error, and runs the unit tests there:
#   scripts/build-in-trixie.sh [BUILD_DIR]     (default build-trixie/ in the clone)
# The root holds the build dependencies of scripts/install-deps.sh and the test libraries; it is
# made by scripts/debian-root.sh and kept between runs. The clone is seen inside at its own path.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
build=${1:-$src/build-trixie}
mkdir -p "$build"
build=$(realpath "$build")
mapfile -t packages < <(scripts/install-deps.sh --list build)
root=$(scripts/debian-root.sh trixie-build trixie "${packages[@]}" libgtest-dev libgmock-dev)
bind=("--bind" "$src")
case $build/ in
  "$src"/*) ;;
  *) bind+=("--bind" "$build") ;;
esac
jobs=${TARVIK_JOBS:-$(nproc)}
exec scripts/in-root.sh "$root" "${bind[@]}" -- env -u DISPLAY -u WAYLAND_DISPLAY HOME=/root sh -c '
  set -e
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
        -DTARVIK_DESKTOP_GENERATIONS= >/dev/null
  gcc --version | head -n 1
  qtpaths6 --qt-version 2>/dev/null | sed "s/^/Qt /" || true
  cmake --build "$2" -j "$3"
  ctest --test-dir "$2" -L unit -j "$3" --timeout 300 --output-on-failure
' sh "$src" "$build" "$jobs"
