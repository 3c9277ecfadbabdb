#!/usr/bin/env bash
# Installs the Debian 12 packages that are needed (only the missing ones), by group:
#   scripts/install-deps.sh [build] [package] [test]    (no group: all)
#   scripts/install-deps.sh --list GROUP      prints the group's packages, one a line, and installs nothing
# build    compiling the program
# package  building its Debian packages in clean roots (scripts/package.sh)
# test     the tests on top of both: test libraries, fuzzing, X servers, window managers, checkers
# A new dependency goes into the one list of its group below.
set -euo pipefail

# Compiling the program, and what it needs at run time that the build can check (Japanese font,
# Qt's Japanese texts). The list matches Build-Depends in debian/control.
build_packages=(
  cmake g++ pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n fonts-ipafont-gothic
  libxcb1-dev libxcb-icccm4-dev libxcb-res0-dev libxcb-screensaver0-dev libxcb-randr0-dev
  libxcb-xinerama0-dev libx11-dev libx11-xcb-dev
  libcanberra-dev libfontconfig-dev qt6-svg-dev
)

# scripts/package.sh makes the suites' roots with mmdebstrap and reads debian/ with dpkg-dev's
# modules; debhelper builds the package directly on this system too (dpkg-buildpackage -b).
package_packages=(
  mmdebstrap dpkg-dev debhelper
)

# The tests: unit tests, fuzz targets, the packaging checks and the X servers, window managers and
# clients the tests start; mmdebstrap makes the disk roots of the newer desktops (scripts/debian-root.sh).
test_packages=(
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  lintian desktop-file-utils appstream groff-base passwd
  xvfb openbox fluxbox icewm xfwm4 dbus dbus-x11 xterm trayer x11-utils xdotool xcompmgr gtk-3-examples
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  gnome-shell gjs xwayland libglib2.0-bin qt6-wayland
  kwin-wayland kwin-style-breeze
  sway
  mmdebstrap
)

if [ "${1:-}" = --list ]; then
  case ${2:-} in
    build) printf '%s\n' "${build_packages[@]}" ;;
    package) printf '%s\n' "${package_packages[@]}" ;;
    test) printf '%s\n' "${test_packages[@]}" ;;
    *) echo "usage: scripts/install-deps.sh --list build|package|test" >&2; exit 2 ;;
  esac
  exit 0
fi

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(build package test)
packages=()
for group in "${groups[@]}"; do
  case $group in
    build) packages+=("${build_packages[@]}") ;;
    package) packages+=("${package_packages[@]}") ;;
    test) packages+=("${build_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: scripts/install-deps.sh [build] [package] [test]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
# A package named by two groups is installed once.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
