#!/usr/bin/env bash
# Prints what the running program costs in CPU per minute with its main window shown, minimised
# and hidden while minimised, on a private Xvfb with openbox and an empty placement list.
#   scripts/idle-cpu.sh [program [seconds per state]]
# Default: build/bin/tarvik32 (as scripts/run.sh builds it), 30 seconds per state.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/bin/tarvik32}")
seconds=${2:-30}
scratch=$(mktemp -d /tmp/tarvik-cpu.XXXXXX)
. scripts/private-desktop.sh

cp "$program" "$scratch/tarvik32"
printf '0640,0400,0100,0080:Nothing here\r\n' >"$scratch/TARVIK_1.INI"
mkdir -p "$scratch/windows"
export WINDIR="$scratch/windows"

# Nanoseconds the process has run on a CPU, all its threads together.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ns += $1} END {printf "%.0f", ns}'; }

measure() {
  local state=$1 profile=$2 pid id before after
  printf '[Tarvik]\nFile_No=1\n%b' "$profile" >"$WINDIR/WIN.INI"
  "$scratch/tarvik32" /s >/dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 100); do id=$(xdotool search --name '^Tarvik 32$' 2>/dev/null | head -n1 || true); [ -n "$id" ] && break; sleep 0.1; done
  if [ "$state" != shown ]; then
    xdotool windowminimize "$id"
  fi
  sleep 2
  before=$(cpu_ns "$pid")
  sleep "$seconds"
  after=$(cpu_ns "$pid")
  echo "$state: $(( (after - before) * 60 / seconds / 1000000 )) ms CPU per minute"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

measure shown ""
measure minimised ""
measure hidden "HideIco=ON\n"
