#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need (only the missing ones).
set -euo pipefail

packages=(
  cmake g++ pkg-config ninja-build libgtest-dev libgmock-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n fonts-ipafont-gothic
  libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-res0-dev libxcb-screensaver0-dev libx11-dev libx11-xcb-dev
  libcanberra-dev libfontconfig-dev
  clang libclang-rt-14-dev
  dpkg-dev lintian desktop-file-utils appstream groff-base passwd
  xvfb openbox fluxbox icewm xfwm4 dbus dbus-x11 xterm trayer x11-utils xdotool xcompmgr gtk-3-examples
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
