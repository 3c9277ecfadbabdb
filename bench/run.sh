#!/usr/bin/env bash
# The whole program beside its peers: builds a release binary and runs placement_bench, which
# starts an Xvfb with openbox of its own for each contestant and ends everything it started, then
# desktop_placement_bench, which does the same with KWin, GNOME Shell, sway and Wayfire sessions.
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
# (TARVIK_BENCH_DESKTOPS=kwin,gnome,sway,wayfire chooses, none skips them).
desktops="${TARVIK_BENCH_DESKTOPS:-}"
if [ -z "$desktops" ]; then
  if [ -x /usr/bin/kwin_wayland ]; then desktops=kwin; fi
  if command -v gnome-shell >/dev/null; then desktops="${desktops:+$desktops,}gnome"; fi
  if [ -x /usr/bin/sway ]; then desktops="${desktops:+$desktops,}sway"; fi
fi
# Wayfire places other programs' windows through its IPC from 0.9 on (Debian 12 has 0.7): it runs
# from the disk root of Debian unstable, as the tests' Wayfire does, when that root can be made.
wayfire=false
case ",$desktops," in *,wayfire,*) wayfire=true ;; esac
[ -z "${TARVIK_BENCH_DESKTOPS:-}" ] && wayfire=true
desktops=$(tr ',' '\n' <<<"$desktops" | { grep -v -x wayfire || true; } | paste -s -d, -)
if [ -n "$desktops" ] && [ "$desktops" != none ]; then
  cmake --build "$build" -j 4 --target desktop_placement_bench
  "$build/bench/desktop_placement_bench" --desktops "$desktops" --out "$out" --contestant-core on
fi
if $wayfire; then
  cmake --build "$build" -j 4 --target desktop_placement_bench
  "$root/tests/support/desktop-generation.sh" sid --compositor wayfire --bind "$build" --bind "$root" --bind "$(dirname "$out")" -- \
    "$build/bench/desktop_placement_bench" --desktops wayfire --out "$out" --contestant-core on ||
    echo "bench: Wayfire not measured (Debian unstable's root could not be made)" >&2
fi
echo "results: $out"
