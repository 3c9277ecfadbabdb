#!/usr/bin/env bash
# Runs a test against the desktops of another Debian generation: the compositors come from that
# generation's disk root (scripts/debian-root.sh, kept between runs), the program and the test
# clients stay this machine's.
#   tests/support/desktop-generation.sh GENERATION [--compositor wayfire] [--bind DIR]... [--install DEB]...
#                                       [-- COMMAND [ARG...]]
# GENERATION is trixie (Debian 13) or sid (Debian unstable). The root holds KWin and GNOME Shell;
# with --compositor, a root of its own holds that compositor alone, so that adding one makes no
# root that other checkouts' tests share anew. Without a command it only makes the root. When the root cannot be made it prints apt's error and exits 1, except for
# unstable, which is broken on some days: then it exits 77, which the suite counts as skipped.
# With --install the command runs in a copy of the root with those packages installed from the
# generation's archive, as a user installs them (the kept root stays as it is).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
generation=${1:?usage: desktop-generation.sh GENERATION [--bind DIR]... [-- COMMAND...]}
shift
binds=""
installs=()
compositor=""
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case $1 in
    --bind) binds=${binds:+$binds:}$2; shift 2 ;;
    --compositor) compositor=$2; shift 2 ;;
    --install) installs+=("$(realpath "$2")"); shift 2 ;;
    *) echo "desktop-generation: unknown option $1" >&2; exit 2 ;;
  esac
done
[ "${1:-}" = -- ] && shift

# What the compositors need, from the generation's own archive: the shared root holds KWin and
# GNOME Shell, and on unstable sway, whose tests run on this machine's and unstable's.
packages=(dbus dbus-x11 libglib2.0-bin xwayland xkb-data fonts-dejavu-core libgl1-mesa-dri libegl-mesa0)
name=$generation-desktop
case $compositor in
  "")
    packages+=(kwin-wayland kwin-style-breeze gnome-shell)
    [ "$generation" = sid ] && packages+=(sway)
    ;;
  # Wayfire runs as an unprivileged user (setpriv, of util-linux, which every root has).
  wayfire) packages+=(wayfire); name=$generation-wayfire ;;
  *) echo "desktop-generation: unknown compositor $compositor" >&2; exit 2 ;;
esac
case $generation in
  trixie | sid) ;;
  *) echo "desktop-generation: unknown generation $generation" >&2; exit 2 ;;
esac
# A root made for a longer list (another checkout's tests) serves a shorter one as it is.
if ! root=$("$here/../../scripts/debian-root.sh" --reuse-larger "$name" "$generation" "${packages[@]}"); then
  if [ "$generation" = sid ]; then
    echo "desktop-generation: Debian unstable cannot be installed today; its desktop tests are skipped" >&2
    exit 77
  fi
  exit 1
fi
[ $# -eq 0 ] && exit 0
# The test's scratch directories lie in one base that the root sees at the same path (the
# program copied into one, the sessions' runtime directories, the files a compositor reads).
scratch=$(mktemp -d /tmp/tarvik-root-scratch-XXXXXX)
trap 'rm -rf --one-file-system "$scratch"' EXIT
if [ ${#installs[@]} -gt 0 ]; then
  cp -a "$root" "$scratch/root"
  root=$scratch/root
  mkdir -p "$root/var/tmp/install"
  cp "${installs[@]}" "$root/var/tmp/install/"
  if ! "$here/../../scripts/in-root.sh" "$root" -- env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
      sh -c 'apt-get update -qq && apt-get install -y -qq /var/tmp/install/*.deb' >"$scratch/install.log" 2>&1; then
    sed 's/^/  apt: /' "$scratch/install.log" >&2
    echo "desktop-generation: the packages do not install in the $generation root" >&2
    exit 1
  fi
  echo "desktop-generation: installed $(cd "$root/var/tmp/install" && echo *.deb) in a copy of the $generation root" >&2
fi
export TARVIK_TEST_ROOT=$root
export TARVIK_TEST_ROOT_BINDS=${binds:+$binds:}$scratch
export TARVIK_TEST_SCRATCH=$scratch
"$@"
