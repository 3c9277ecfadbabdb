#!/usr/bin/env bash
# Configuring without libcanberra's development files: configure_without_sound_test.sh SOURCE_DIR
# pkg-config is shown every module of the system but libcanberra; configure must still succeed
# and say that the chime will be silent.
set -euo pipefail
source_dir=$(realpath "$1")
scratch=$(mktemp -d /tmp/tarvik-nosound.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/pc"
IFS=: read -ra dirs <<<"$(pkg-config --variable pc_path pkg-config)"
for dir in "${dirs[@]}"; do
  for pc in "$dir"/*.pc; do
    [ -e "$pc" ] && [ "$(basename "$pc")" != libcanberra.pc ] && ln -sf "$pc" "$scratch/pc/"
  done
done
status=0
PKG_CONFIG_LIBDIR="$scratch/pc" cmake -S "$source_dir" -B "$scratch/build" -G Ninja -DTARVIK_BUILD_TESTS=OFF \
  >"$scratch/configure.log" 2>&1 || status=$?
cat "$scratch/configure.log"
[ "$status" -eq 0 ] || { echo "FAIL: configure without libcanberra"; exit 1; }
# CMake wraps the message; joined, it names the missing files and the consequence.
if tr -s ' \n' ' ' <"$scratch/configure.log" | grep -q 'libcanberra-dev) were not found: the hourly chime will be silent'; then
  echo "ok: configure says that the chime will be silent"
else
  echo "FAIL: configure does not say that the chime will be silent"
  exit 1
fi
if grep -q 'TARVIK_HAVE_SOUND' "$scratch/build/build.ninja"; then
  echo "FAIL: the program is still built with sound"
  exit 1
fi
