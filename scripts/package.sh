#!/usr/bin/env bash
# Builds the Debian package: scripts/package.sh [BUILD_DIR] (default build-package).
# A build with Debian's optimisation and hardening flags (debugging information left out, as the
# package ships stripped), packed by CPack; Depends are computed by dpkg-shlibdeps. Prints the path of tarvik32_<version>_<arch>.deb as its last line.
# The package is reproducible: every time stamp in it is the date of the packaging changelog's
# latest entry, so one source gives the same package wherever and whenever it is built.
# Install it with: sudo apt-get install ./tarvik32_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
build=$(realpath -m "${1:-build-package}")
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/changelog -STimestamp)
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1" | sed -E 's/(^| )-g( |$)/ /'; }
export CFLAGS="$(flags CFLAGS) $(flags CPPFLAGS)"
export CXXFLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)"
export LDFLAGS="$(flags LDFLAGS)"
mkdir -p "$build"
log="$build/package.log"
# Quiet while all goes well; a step that fails shows what it printed (compilers write their
# errors to standard output under Ninja).
quiet() {
  "$@" >"$log" 2>&1 && return 0
  cat "$log" >&2
  echo "package.sh: failed: $*" >&2
  exit 1
}
# The build does not track SOURCE_DATE_EPOCH (the resource compiler stores it in the program):
# what a build directory built last with another date, or without one, has built is cleaned.
stamp="$build/source-date-epoch"
if [ "$(cat "$stamp" 2>/dev/null)" != "$SOURCE_DATE_EPOCH" ]; then
  [ ! -f "$build/build.ninja" ] || quiet cmake --build "$build" --target clean
  echo "$SOURCE_DATE_EPOCH" >"$stamp"
fi
# Build type None: exactly the flags above, as Debian builds its packages.
quiet cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DTARVIK_BUILD_TESTS=OFF
quiet cmake --build "$build" -j "${TARVIK_JOBS:-$(nproc)}"
cd "$build"
rm -f tarvik32_*.deb
quiet cpack --config CPackConfig.cmake
ls "$build"/tarvik32_*.deb
