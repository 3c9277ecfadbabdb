#!/usr/bin/env bash
# Prints what the program costs with inputs far larger than real ones: the time from start until
# its first window (the main window, or a message box that comes first) is mapped, its CPU per minute once started, and its memory (the peak and what
# it holds at the end), on a private Xvfb with openbox.
#   scripts/large-inputs.sh [program [seconds of CPU measured per case [case...]]]
# Default: build/bin/tarvik32, 20 seconds, every case (the names are those of make_case). Every file is made in a scratch directory and removed
# at the end; each case starts the program afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/bin/tarvik32}")
seconds=${2:-20}
shift $(( $# > 2 ? 2 : $# ))
only=" $* "
scratch=$(mktemp -d /tmp/tarvik-large.XXXXXX)
. scripts/private-desktop.sh

dir="$scratch/program"
export WINDIR="$scratch/windows"

# Nanoseconds the process has run on a CPU, all its threads together.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ns += $1} END {printf "%.0f", ns}'; }
kb() { awk -v k="$2" '$1 == k":" {print $2}' /proc/"$1"/status; }

# Makes the files of one case: $1 names it.
make_case() {
  rm -rf "$dir" "$WINDIR"
  mkdir -p "$dir" "$WINDIR"
  cp "$program" "$dir/tarvik32"
  printf '[Tarvik]\r\nFile_No=1\r\n' >"$WINDIR/WIN.INI"
  printf '0640,0400,0100,0080:Nothing here\r\n' >"$dir/TARVIK_1.INI"
  python3 - "$1" "$dir" "$WINDIR" <<'EOF'
import sys
case, program_dir, windows_dir = sys.argv[1:]
set_file = program_dir + "/TARVIK_1.INI"
if case == "line10mb":
    open(set_file, "wb").write(b"0640,0480,0100,0050:" + b"A" * (10 << 20) + b"\r\n")
elif case == "lines500kb":
    line = b"0640,0480,0100,0050:" + b"B" * (500 << 10) + b"\r\n"
    open(set_file, "wb").write(line * 201)
elif case == "shortlines":
    with open(set_file, "wb") as f:
        for i in range(1_000_000):
            f.write(b"0640,0480,0100,0050:A window that is never open, number %09d ........................\r\n" % i)
elif case == "lines60kb":
    line = b"0640,0480,0100,0050:" + b"B" * (60 << 10) + b"\r\n"
    open(set_file, "wb").write(line * 201)
elif case in ("systemini", "systemini15mb"):
    with open(windows_dir + "/WIN.INI", "wb") as f:
        f.write(b"[Tarvik]\r\nFile_No=1\r\nSCRkido=ON\r\n")
    with open(windows_dir + "/SYSTEM.INI", "wb") as f:
        f.write(b"[boot]\r\n")
        for i in range(1_300_000 if case == "systemini" else 190_000):
            f.write(b"key%09d=a value that names no screen saver at all....\r\n" % i)
elif case in ("winini", "winini15mb"):
    with open(windows_dir + "/WIN.INI", "wb") as f:
        for i in range(1_300_000 if case == "winini" else 190_000):
            f.write(b"[Other%09d]\r\nName=a value of another program..........\r\n" % i)
        f.write(b"[Tarvik]\r\nFile_No=1\r\n")
EOF
}

measure() {
  local name=$1 label=$2 pid id start mapped before after
  [ "$only" = "  " ] || [[ "$only" == *" $name "* ]] || return 0
  make_case "$name"
  case "$name" in
    systemini*) xdotool mousemove 0 799 ;;
    *) xdotool mousemove 640 400 ;;
  esac
  start=$(date +%s.%N)
  "$dir/tarvik32" /s >/dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  id=""
  for _ in $(seq 1200); do
    id=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.05
  done
  mapped=$(date +%s.%N)
  # The first cycles and any message box at start pass; then the steady cost is measured.
  sleep 3
  before=$(cpu_ns "$pid")
  sleep "$seconds"
  after=$(cpu_ns "$pid")
  printf '| %s | %.1f s | %d ms | %d MB | %d MB |\n' "$label" "$(echo "$mapped - $start" | bc)" \
    $(( (after - before) * 60 / seconds / 1000000 )) $(( $(kb "$pid" VmHWM) / 1024 )) $(( $(kb "$pid" VmRSS) / 1024 ))
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

echo "| input | start to window | CPU per minute after start | peak RSS | RSS at the end |"
echo "| --- | --- | --- | --- | --- |"
measure normal "a normal set file and profile"
measure line10mb "a set file with one 10 MB line"
measure lines500kb "201 lines of 500 KB"
measure shortlines "1 M short lines (100 MB)"
measure lines60kb "201 lines of 60 KB (within the limits)"
measure systemini "SYSTEM.INI of 100 MB, corner on, cursor in the corner"
measure systemini15mb "SYSTEM.INI of 15 MB (within the limit), corner on, cursor in the corner"
measure winini "WIN.INI of 100 MB"
measure winini15mb "WIN.INI of 15 MB (within the limit)"
