#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it.
#  - On a desktop (DISPLAY set and reachable): runs the program there, with its set files beside it
#    in build/bin and the profile in ~/.config/tarvik/WIN.INI (or $WINDIR/WIN.INI).
#  - Without a display: a demonstration on a private Xvfb with openbox, from a scratch directory
#    with a sample set file and profile (no real list or setting is touched). A window that the
#    sample entry names is opened, its outer rectangle printed before and after the program placed
#    it, and a screenshot written. Runs until interrupted.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target tarvik32 tarvik_xshot
program="$PWD/$build/bin/tarvik32"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$program" "$@"
fi

scratch=$(mktemp -d /tmp/tarvik-demo.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 0' INT TERM

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$scratch/display")"
openbox >"$scratch/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

# The program runs from the scratch directory: its set files lie beside it.
cp "$program" "$scratch/tarvik32"
cp "$build/bin/TK_ALARM.WAV" "$scratch/"
printf '0640,0400,0100,0080:Tarvik demo\r\n' >"$scratch/TARVIK_1.INI"
mkdir -p "$scratch/windows"
printf '[Tarvik]\nFile_No=1\nMainWin=ON\n' >"$scratch/windows/WIN.INI"
export WINDIR="$scratch/windows"
# The outer rectangle of a client window: its geometry widened by the frame extents. The geometry
# is read in one call, so that its four numbers come from one moment.
outer_rect() {
  local id=$1 x y w h ext l r t b
  read -r x y w h < <(xwininfo -id "$id" | awk '
    /Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')
  ext=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r l r t b <<<"${ext:-0,0,0,0}"
  echo "left $((x - l)), top $((y - t)), width $((w + l + r)), height $((h + t + b))"
}

# Polls for a window by its exact title; prints its id.
find_window() {
  local id=""
  for _ in $(seq 200); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}

xterm -T "Tarvik demo" -geometry 50x10+400+300 &
pids+=($!)
id=$(find_window "Tarvik demo")
[ -n "$id" ] || { echo "the demo window did not appear"; exit 1; }
before=$(outer_rect "$id")
echo "before: $before"

"$scratch/tarvik32" >"$scratch/tarvik32.log" 2>&1 &
pids+=($!)
echo "Tarvik 32 runs on $DISPLAY from $scratch"
[ -n "$(find_window "Tarvik 32")" ] || { echo "the program's window did not appear"; exit 1; }
# The demo window comes to the front: the next watch cycle places it.
xdotool windowactivate "$id" 2>/dev/null || true
# Waits until the window has moved and then stays where it is for half a second: a move is
# under way for a while (the window manager moves, then sizes, then the frame follows).
after="$before"
for _ in $(seq 50); do
  sleep 0.2
  after=$(outer_rect "$id")
  [ "$after" != "$before" ] && break
done
settled=0
for _ in $(seq 50); do
  sleep 0.1
  now=$(outer_rect "$id")
  if [ "$now" = "$after" ]; then
    settled=$((settled + 1))
    [ "$settled" -ge 5 ] && break
  else
    after="$now"
    settled=0
  fi
done
echo "after:  $after   (the entry asks for 100, 80, 640 × 400; openbox rounds xterm down to whole 6 × 13 character cells)"
sleep 1
"$PWD/$build/tests/support/tarvik_xshot" "$DISPLAY" "$scratch/screenshot.png" && echo "screenshot: $scratch/screenshot.png"
echo "Running until interrupted (Ctrl+C)."
wait "${pids[3]}"
