#!/usr/bin/env bash
# Runs a command inside a disk root made by scripts/debian-root.sh, as that suite's programs
# expect to run: /proc, /sys, /dev, /dev/pts and /dev/shm of the host, and each DIR given with
# --bind at the same path inside as outside (a scratch directory with the runtime directory the
# host's clients share, the program's install prefix or build tree that the compositor reads
# files from by their paths):
#   scripts/in-root.sh ROOT [--bind DIR]... -- COMMAND [ARG...]
# The environment passes through unchanged. The mounts are made in a mount namespace of the
# command's own, so they go when its last process ends, however it ends: nothing stays mounted
# inside the root, and deleting the root cannot reach the host's files. The host's /tmp is
# shared, with the display locks in it, but not its /tmp/.X11-unix: an X server in the root
# keeps its file sockets to itself, and the host's clients reach it through its abstract socket,
# which the shared network namespace carries.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: scripts/in-root.sh ROOT [--bind DIR]... -- COMMAND [ARG...]" >&2
  exit 2
fi
root=$(realpath "$1")
shift
binds=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case $1 in
    --bind) binds+=("$(realpath "$2")"); shift 2 ;;
    *) echo "in-root: unknown option $1" >&2; exit 2 ;;
  esac
done
[ "${1:-}" = -- ] && shift
if [ $# -eq 0 ] || [ ! -x "$root/bin/sh" ]; then
  echo "in-root: need a root with /bin/sh and a command" >&2
  exit 2
fi

if [ -z "${TARVIK_IN_ROOT_NAMESPACE:-}" ]; then
  # Again, in a mount namespace of its own whose mounts do not reach the host's.
  again=("$0" "$root")
  for b in "${binds[@]}"; do again+=(--bind "$b"); done
  exec env TARVIK_IN_ROOT_NAMESPACE=1 unshare --mount --propagation private -- "${again[@]}" -- "$@"
fi
unset TARVIK_IN_ROOT_NAMESPACE

mount_at_same_path() {
  mkdir -p "$root$1"
  mount --bind "$1" "$root$1"
}
mount_at_same_path /proc
mount_at_same_path /sys
mount_at_same_path /dev
mount_at_same_path /dev/pts
mount_at_same_path /dev/shm
for b in "${binds[@]}"; do
  mount_at_same_path "$b"
done
# The host's /tmp, so that an X server in the root and one on the host see each other's display
# locks and never take the same display number (their abstract sockets share one namespace), but
# a socket directory of the root's own over /tmp/.X11-unix: the host's sockets are not the root's.
mkdir -p "$root/run/tarvik-x11-unix"
chmod 1777 "$root/run/tarvik-x11-unix"
# A machine on which no X server has run yet has no /tmp/.X11-unix to mount over: make it as an
# X server would.
[ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix
mount --bind /tmp "$root/tmp"
mount --bind "$root/run/tarvik-x11-unix" "$root/tmp/.X11-unix"
exec chroot "$root" "$@"
