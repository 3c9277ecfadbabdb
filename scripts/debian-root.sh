#!/usr/bin/env bash
# Makes (or reuses) a disk root of another Debian suite, for running that suite's programs here:
#   scripts/debian-root.sh [--max-age-days N] [--reuse-larger] NAME SUITE [PACKAGE...]
# prints the root's directory and exits 0, or prints apt's error on stderr and exits 1.
# The roots live outside the clone, under ${XDG_CACHE_HOME:-$HOME/.cache}/tarvik32-roots/, so that
# they outlive a build directory: NAME/ is the root, NAME.list the suite and packages it was made
# with. A root is made anew when its list changes or it is older than N days (default 3), since
# the suite moves on; with --reuse-larger, a root made with more packages of the same suite serves
# too (the desktop roots, which callers of several package lists share). It is made by mmdebstrap (variant apt) from the Debian mirror apt uses here;
# release files are not held to their expiry date (unstable's often is past it). A failed attempt
# is remembered for an hour (NAME.failed, apt's error in it), so that the tests needing one root
# do not try again one after another. Callers running at once wait for each other (NAME.lock).
set -euo pipefail

max_age_days=3
reuse_larger=false
while [ $# -gt 0 ]; do
  case $1 in
    --max-age-days) max_age_days=$2; shift 2 ;;
    --reuse-larger) reuse_larger=true; shift ;;
    *) break ;;
  esac
done
if [ $# -lt 2 ]; then
  echo "usage: scripts/debian-root.sh [--max-age-days N] [--reuse-larger] NAME SUITE [PACKAGE...]" >&2
  exit 2
fi
name=$1
suite=$2
shift 2
case $name in
  "" | . | .. | */*) echo "debian-root: not a root name: $name" >&2; exit 2 ;;
esac

cache=${XDG_CACHE_HOME:-$HOME/.cache}/tarvik32-roots
mkdir -p "$cache"
root=$cache/$name
wanted=$(printf '%s\n' "$suite" "$(printf '%s\n' "$@" | sort -u | tr '\n' ' ')")

exec 9>"$cache/$name.lock"
flock 9

# Whatever is still mounted inside a root (a runner that was killed) is unmounted before the
# root is deleted, deepest first, so that deleting it cannot reach the host's files.
unmount_inside() {
  local dir
  dir=$(realpath -m "$1")
  findmnt -rn -o TARGET | awk -v d="$dir" 'index($0, d "/") == 1' | sort -r | while read -r m; do
    umount -l "$m" 2>/dev/null || true
  done
}

remove_root() {
  [ -e "$1" ] || return 0
  unmount_inside "$1"
  if findmnt -rn -o TARGET | awk -v d="$(realpath -m "$1")" 'index($0, d "/") == 1' | grep -q .; then
    echo "debian-root: $1 still has mounts inside; not deleting it" >&2
    return 1
  fi
  rm -rf --one-file-system "$1"
}

# Whether the root's list holds every package wanted, of the same suite.
holds_wanted() {
  local made
  made=$(cat "$cache/$name.list")
  [ "$(head -n 1 <<<"$made")" = "$suite" ] || return 1
  local have=" $(tail -n +2 <<<"$made") " p
  for p in "$@"; do
    case $have in *" $p "*) ;; *) return 1 ;; esac
  done
}

fresh() {
  [ -d "$root" ] && [ -f "$cache/$name.list" ] || return 1
  if [ "$(cat "$cache/$name.list")" != "$wanted" ]; then
    $reuse_larger && holds_wanted "$@" || return 1
  fi
  [ -z "$(find "$cache/$name.list" -mtime "+$((max_age_days - 1))" 2>/dev/null)" ]
}

if fresh "$@"; then
  echo "$root"
  exit 0
fi

failed=$cache/$name.failed
if [ -f "$failed" ] && [ "$(head -n 1 "$failed")" = "$wanted" ] && [ -z "$(find "$failed" -mmin +60)" ]; then
  tail -n +2 "$failed" >&2
  exit 1
fi

if ! command -v mmdebstrap >/dev/null; then
  echo "debian-root: mmdebstrap is not installed (scripts/install-deps.sh test installs it)" >&2
  exit 1
fi

# The mirror of the host's own Debian suite, as apt here reaches it.
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' 2>/dev/null |
  awk '$2 !~ /-/ && $1 ~ /debian\/?$/ { print $1; exit }')
mirror=${mirror:-http://deb.debian.org/debian/}

include=$(printf '%s,' "$@")
new=$cache/$name.new
remove_root "$new"
log=$cache/$name.log
echo "debian-root: making $name ($suite from $mirror, ${#@} packages); this takes a minute or two" >&2
if ! mmdebstrap --variant=apt --mode=root --quiet \
  --aptopt='Acquire::Check-Valid-Until "false"' \
  --aptopt='APT::Install-Recommends "false"' \
  ${include:+--include="${include%,}"} \
  --customize-hook='dbus-uuidgen > "$1/etc/machine-id" 2>/dev/null || true' \
  "$suite" "$new" "$mirror" >"$log" 2>&1; then
  remove_root "$new" || true
  errors=$(grep -E '^(E:|W:|  |The following|[a-z0-9.+-]+ :)' "$log" | grep -v '^W: .*\(chroot\|hook\)' | tail -n 40)
  [ -n "$errors" ] || errors=$(tail -n 40 "$log")
  {
    echo "$wanted"
    echo "debian-root: could not make $name ($suite): apt said:"
    echo "$errors"
  } >"$failed"
  tail -n +2 "$failed" >&2
  exit 1
fi
rm -f "$failed"
remove_root "$root"
mv "$new" "$root"
echo "$wanted" >"$cache/$name.list"
echo "$root"
