#!/usr/bin/env bash
# The whole program beside its peers: builds a release binary and runs placement_bench, which
# starts an Xvfb with openbox of its own for each contestant and ends everything it started, then
# desktop_placement_bench, which does the same with KWin, GNOME Shell and sway sessions.
#
#   bench/run.sh [results-file] [placement_bench options...]
# Results go to the file named (default: bench-results.md in the current directory). Each
# contestant runs on a core of its own: the last of the cores the script may use (run it under
# taskset to choose them); the desktops and the test windows run on the others.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-bench-results.md}")"
[ $# -gt 0 ] && shift
"$root/scripts/install-deps.sh"
if ! command -v devilspie2 >/dev/null; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends devilspie2
fi
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j 4 --target tarvik32 bench_window xcb_floor placement_bench
"$build/bench/placement_bench" --program "$build/bin/tarvik32" --window "$build/bench/bench_window" \
  --floor "$build/bench/xcb_floor" --out "$out" --contestant-core on "$@"
# The program on the Wayland desktops installed here, appended to the same results
# (TARVIK_BENCH_DESKTOPS=none skips them).
desktops="${TARVIK_BENCH_DESKTOPS:-}"
if [ -z "$desktops" ]; then
  if [ -x /usr/bin/kwin_wayland ]; then desktops=kwin; fi
  if command -v gnome-shell >/dev/null; then desktops="${desktops:+$desktops,}gnome"; fi
  if [ -x /usr/bin/sway ]; then desktops="${desktops:+$desktops,}sway"; fi
fi
if [ -n "$desktops" ] && [ "$desktops" != none ]; then
  cmake --build "$build" -j 4 --target desktop_placement_bench
  "$build/bench/desktop_placement_bench" --desktops "$desktops" --out "$out" --contestant-core on
fi
echo "results: $out"
