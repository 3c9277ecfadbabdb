#!/usr/bin/env bash
# Builds the Debian package: scripts/package.sh [BUILD_DIR] (default build-package).
# A build with Debian's optimisation and hardening flags (debugging information left out, as the
# package ships stripped), packed by CPack; Depends are computed by dpkg-shlibdeps. Prints the path of tarvik32_<version>_<arch>.deb as its last line.
# Install it with: sudo apt-get install ./tarvik32_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
build=$(realpath -m "${1:-build-package}")
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1" | sed -E 's/(^| )-g( |$)/ /'; }
export CFLAGS="$(flags CFLAGS) $(flags CPPFLAGS)"
export CXXFLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)"
export LDFLAGS="$(flags LDFLAGS)"
# Build type None: exactly the flags above, as Debian builds its packages.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DTARVIK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${TARVIK_JOBS:-$(nproc)}" >/dev/null
cd "$build"
rm -f tarvik32_*.deb
cpack --config CPackConfig.cmake >/dev/null 2>&1 || cpack --config CPackConfig.cmake
ls "$build"/tarvik32_*.deb
