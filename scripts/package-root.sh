#!/usr/bin/env bash
# Clean Debian roots for building and trying the package, made with mmdebstrap and kept as tar
# files outside the clone so that they survive between runs:
#   scripts/package-root.sh make NAME SUITE [PACKAGE...]
#     prints the path of NAME.tar, a root of SUITE (apt variant) with PACKAGES installed. It is
#     made again when its suite, mirror or package list changed, or when it is older than
#     TARVIK_ROOT_MAX_DAYS (3) days, so that it follows the suite's updates.
#   scripts/package-root.sh build SUITE
#     the same for the root that the package is built in: build-essential and the Build-Depends
#     of debian/control (build-SUITE.tar).
#   scripts/package-root.sh unpack TAR DIR
#     unpacks the root TAR into DIR, which must not exist yet: a clean root for one use. The caller
#     removes DIR.
#   scripts/package-root.sh run DIR COMMAND...
#     runs COMMAND as root in the root DIR, in a mount namespace of its own with /proc, /sys, /dev,
#     /dev/pts and /dev/shm bound, so that every mount ends with the command.
# Roots live in ${XDG_CACHE_HOME:-$HOME/.cache}/tarvik32-roots/. Both need root (mmdebstrap's root
# mode, chroot); the script uses sudo when not run as root.
set -euo pipefail
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tarvik32-roots
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# The mirror that the host's apt uses (deb822 or one-line sources), else Debian's own.
host_mirror() {
  local uri
  uri=$(sed -n 's/^URIs: *\(http[^ ]*\/debian\)\/*$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1)
  [ -n "$uri" ] || uri=$(sed -n 's/^deb  *\(\[[^]]*\] *\)\?\(http[^ ]*\/debian\)\/* .*/\2/p' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | head -n1)
  echo "${uri:-http://deb.debian.org/debian}"
}

make_root() {
  local name=$1 suite=$2
  shift 2
  local tar="$cache/$name.tar" list="$cache/$name.list" mirror
  mirror=$(host_mirror)
  mkdir -p "$cache"
  # One maker at a time for each root; a second one waits and then finds it made.
  exec 9>"$cache/$name.lock"
  flock 9
  local want
  want=$(printf 'suite %s\nmirror %s\n' "$suite" "$mirror"; printf '%s\n' "$@" | sort -u)
  if [ -f "$tar" ] && [ "$(cat "$list" 2>/dev/null)" = "$want" ] &&
    [ -z "$(find "$tar" -mtime +"${TARVIK_ROOT_MAX_DAYS:-3}")" ]; then
    echo "package-root.sh: $name ($suite) is up to date, made $((($(date +%s) - $(stat -c %Y "$tar")) / 60)) min ago, $(du -m "$tar" | cut -f1) MB" >&2
    echo "$tar"
    return
  fi
  rm -f "$tar" "$list"
  local started=$SECONDS includes
  includes=$(printf '%s,' "$@")
  # Unstable's Release file may have expired on the mirror; the check is left to the signature.
  "${sudo[@]}" mmdebstrap --quiet --variant=apt --aptopt='Acquire::Check-Valid-Until "false"' \
    ${includes:+--include="${includes%,}"} "$suite" "$cache/$name.new.tar" "$mirror" >&2
  "${sudo[@]}" chown "$(id -u):$(id -g)" "$cache/$name.new.tar"
  mv "$cache/$name.new.tar" "$tar"
  echo "$want" >"$list"
  echo "package-root.sh: made $name ($suite) in $((SECONDS - started)) s, $(du -m "$tar" | cut -f1) MB" >&2
  echo "$tar"
}

build_root() {
  local suite=$1 build_depends
  mapfile -t build_depends < <(perl -MDpkg::Control::Info -MDpkg::Deps -e '
    my $source = Dpkg::Control::Info->new($ARGV[0])->get_source;
    my $deps = deps_parse($source->{"Build-Depends"}, reduce_arch => 1, build_dep => 1);
    deps_iterate($deps, sub { print $_[0]->{package}, "\n"; 1 });' "$(dirname "$0")/../debian/control")
  make_root "build-$suite" "$suite" build-essential "${build_depends[@]}"
}

unpack_root() {
  local tar=$1 dir=$2
  [ ! -e "$dir" ] || { echo "package-root.sh: $dir exists" >&2; exit 1; }
  mkdir -p "$dir"
  "${sudo[@]}" tar -C "$dir" -xf "$tar"
}

run_in_root() {
  local dir=$1
  shift
  # The mounts belong to the namespace of this one command, so none outlives it.
  "${sudo[@]}" unshare --mount --propagation private -- sh -ec '
    dir=$1; shift
    mount -t proc proc "$dir/proc"
    mount --rbind /sys "$dir/sys"
    mount --bind /dev "$dir/dev"
    mount --bind /dev/pts "$dir/dev/pts"
    mount -t tmpfs tmpfs "$dir/dev/shm"
    cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
    exec chroot "$dir" "$@"' sh "$dir" "$@"
}

case ${1:-} in
  make) shift; [ $# -ge 2 ] || { echo "usage: $0 make NAME SUITE [PACKAGE...]" >&2; exit 2; }; make_root "$@" ;;
  build) shift; [ $# -eq 1 ] || { echo "usage: $0 build SUITE" >&2; exit 2; }; build_root "$@" ;;
  unpack) shift; [ $# -eq 2 ] || { echo "usage: $0 unpack TAR DIR" >&2; exit 2; }; unpack_root "$@" ;;
  run) shift; [ $# -ge 2 ] || { echo "usage: $0 run DIR COMMAND..." >&2; exit 2; }; run_in_root "$@" ;;
  *) echo "usage: $0 make NAME SUITE [PACKAGE...] | build SUITE | unpack TAR DIR | run DIR COMMAND..." >&2; exit 2 ;;
esac
