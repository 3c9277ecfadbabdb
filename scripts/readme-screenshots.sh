#!/usr/bin/env bash
# Makes the README's screenshots from a real run: scripts/readme-screenshots.sh [OUT_DIR]
# (default docs/). The program, built as scripts/run.sh builds it, runs on a private Xvfb with
# openbox from a scratch directory with a sample list, beside a terminal window:
#   main-window.png  the main window with its list, the second line chosen for editing
#   capture.png      the screen after "ｻｲｽﾞ位置の取込み": the terminal's size and place in the
#                    edit field, taken from the window the user was working in
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs}")
scripts/install-deps.sh
build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${TARVIK_JOBS:-4}" --target tarvik32 tarvik_xshot >/dev/null
xshot="$PWD/$build/tests/support/tarvik_xshot"
mkdir -p "$out"

scratch=$(mktemp -d /tmp/tarvik-shots.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
# Polls a condition for up to ten seconds.
wait_for() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  echo "readme-screenshots.sh: timed out waiting for: $*" >&2
  exit 1
}

Xvfb -displayfd 3 -screen 0 1024x640x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
wait_for test -s "$scratch/display"
export DISPLAY=":$(head -n1 "$scratch/display")"
openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
pids+=($!)
wait_for sh -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'"
window_titled() { xdotool search --name "^$1\$" 2>/dev/null | head -n1; }
has_window() { [ -n "$(window_titled "$1")" ]; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }
unviewable() { ! viewable "$1"; }

# The program from a scratch directory: its set file and profile lie beside it.
cp "$build/bin/tarvik32" "$build/bin/TK_ALARM.WAV" "$scratch/"
printf '%s\r\n' '0640,0400,0100,0080:Terminal' '0800,0600,0000,0000:無題 - テキスト エディタ' \
  '*******************:Tarvik' '0000,0000,0300,0200:CN=xterm.XTerm' >"$scratch/TARVIK_1.INI"
mkdir "$scratch/windows"
printf '[Tarvik]\nFile_No=1\nMainWin=ON\n' >"$scratch/windows/WIN.INI"
export WINDIR="$scratch/windows"

# The window the user works in; the program is not yet running, so it stays where it opens.
xterm -T "notes.txt - Terminal" -geometry 60x12+520+320 \
  -e sh -c 'printf "Window placement notes\n"; exec cat' >/dev/null 2>&1 &
pids+=($!)
wait_for has_window "notes.txt - Terminal"
terminal=$(window_titled "notes.txt - Terminal")
"$scratch/tarvik32" >"$scratch/tarvik32.log" 2>&1 &
pids+=($!)
wait_for has_window "Tarvik 32"
main=$(window_titled "Tarvik 32")
wait_for viewable "$main"
xdotool windowmove "$main" 40 40
# The main window's client area lies below its menu bar: 5730 x 5205 twips at 15 twips a pixel.
read -r mx my mw mh < <(xwininfo -id "$main" | awk '
  /Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
  /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')
client_x=$mx
client_y=$((my + mh - 347))
click() { xdotool mousemove "$((client_x + $1))" "$((client_y + $2))" click 1; }
# The second line of the list (List1 from 36,80; rows of 15 pixels), then the frame around the window.
click 120 104
sleep 0.5
frame() {
  local ext l r t b
  ext=$(xprop -id "$main" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r l r t b <<<"${ext:-0,0,0,0}"
  echo "$((mx - l - 8)),$((my - t - 8)),$((mw + l + r + 16)),$((mh + t + b + 16))"
}
"$xshot" "$DISPLAY" "$out/main-window.png" "$(frame)"

# The terminal was the window in use before the program's own; the capture button (Command3 at
# 84,316, 120 x 21 pixels) hides the main window for a second and reads the window then active.
xdotool windowactivate --sync "$terminal"
xdotool windowactivate --sync "$main"
click 144 326
wait_for unviewable "$main"
wait_for viewable "$main"
sleep 0.5
"$xshot" "$DISPLAY" "$out/capture.png"
echo "screenshots: $out/main-window.png $out/capture.png"
