#!/usr/bin/env bash
# Builds the Debian packages for one Debian suite: scripts/package.sh [SUITE [OUTDIR]]
#   SUITE   bookworm (Debian 12, the default) or trixie (Debian 13)
#   OUTDIR  where the packages go (default build-package/SUITE/)
# The source package in debian/ is built with dpkg-buildpackage -b inside a clean copy of a root
# of that suite (scripts/debian-root.sh build-SUITE: build-essential and the Build-Depends, kept
# between runs), so the packages depend on the suite's own Qt and libraries. debian/changelog
# keeps one entry per suite, newest on top; a suite's build ends at its own entry.
# Prints the paths of tarvik32_<version>_<arch>.deb and its tarvik32-dbgsym package, one a line,
# as its last two lines. Reproducible: the build path inside the root, the file modes and every
# date (the suite's changelog entry) are the same wherever, whenever and with whatever umask it
# runs. Needs root for the roots (chroot); run by anyone else, it runs itself through sudo.
# Install with: sudo apt-get install ./build-package/bookworm/tarvik32_*.deb
set -euo pipefail
source_dir=$(realpath "$(dirname "$0")/..")
suite=${1:-bookworm}
out=$(realpath -m "${2:-$source_dir/build-package/$suite}")
case $suite in
  bookworm | trixie) ;;
  *) echo "usage: scripts/package.sh [bookworm|trixie [OUTDIR]]" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
  exec sudo TARVIK_JOBS="${TARVIK_JOBS:-}" TARVIK_OWNER="$(id -u):$(id -g)" "$0" "$suite" "$out"
fi
"$source_dir/scripts/install-deps.sh" package
umask 022

at=$SECONDS
mapfile -t build_depends < <("$source_dir/scripts/build-depends.sh")
root=$("$source_dir/scripts/debian-root.sh" "build-$suite" "$suite" build-essential "${build_depends[@]}")
echo "package.sh: root build-$suite ready in $((SECONDS - at)) s, $(du -sm "$root" | cut -f1) MB" >&2

scratch=$(mktemp -d /tmp/tarvik-package.XXXXXX)
# The copy's mounts belong to in-root.sh's own namespace and end with it.
trap 'rm -rf --one-file-system "$scratch"' EXIT
cp -a "$root" "$scratch/root"

# The source tree as git sees it (tracked and new files, not what .gitignore leaves out), or
# without a checkout everything but build directories; owner and modes as a fresh clone has them.
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    (cd "$source_dir" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) >"$scratch/files"
else
  (cd "$source_dir" && find . -path ./.git -prune -o -path './build*' -prune -o ! -type d -printf '%P\0') >"$scratch/files"
fi
build="$scratch/root/build/tarvik32"
mkdir -p "$build"
tar -C "$source_dir" --null -T "$scratch/files" --owner=0 --group=0 --mode='u=rwX,go=rX' -cf - | tar -C "$build" -xf -

# The suite's changelog: its own entry and the ones below it.
changelog="$source_dir/debian/changelog"
first=$(grep -n "^tarvik32 ([^)]*) $suite;" "$changelog" | head -n1 | cut -d: -f1)
[ -n "$first" ] || { echo "package.sh: debian/changelog has no entry for $suite" >&2; exit 1; }
tail -n +"$first" "$changelog" >"$build/debian/changelog"

jobs=${TARVIK_JOBS:-$(nproc)}
log="$scratch/build.log"
if ! "$source_dir/scripts/in-root.sh" "$scratch/root" -- env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  HOME=/build LANG=C.UTF-8 DEB_BUILD_OPTIONS="parallel=$jobs" \
  sh -ec 'umask 022; cd /build/tarvik32; exec dpkg-buildpackage -b -us -uc' >"$log" 2>&1 </dev/null; then
  cat "$log" >&2
  echo "package.sh: dpkg-buildpackage failed for $suite" >&2
  exit 1
fi
mkdir -p "$out"
rm -f "$out"/tarvik32*.deb "$out"/tarvik32_*.buildinfo "$out"/tarvik32_*.changes
cp "$scratch"/root/build/tarvik32*.deb "$scratch"/root/build/tarvik32_*.buildinfo "$scratch"/root/build/tarvik32_*.changes "$out/"
cp "$log" "$out/build.log"
[ -z "${TARVIK_OWNER:-}" ] || chown -R "$TARVIK_OWNER" "$out"
ls "$out"/tarvik32_*.deb "$out"/tarvik32-dbgsym_*.deb
