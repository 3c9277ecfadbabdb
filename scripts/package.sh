#!/usr/bin/env bash
# Builds the Debian packages for one Debian suite: scripts/package.sh [SUITE [OUTDIR]]
#   SUITE   bookworm (Debian 12, the default) or trixie (Debian 13)
#   OUTDIR  where the packages go (default build-package/SUITE/)
# The source package in debian/ is built with dpkg-buildpackage -b inside a clean root of that
# suite (mmdebstrap; scripts/package-root.sh keeps it between runs), so the packages depend on
# the suite's own Qt and libraries. The source goes in as the suite's changelog entry left it:
# debian/changelog keeps one entry per suite, newest on top, and a suite's build ends at its own.
# Prints the paths of tarvik32_<version>_<arch>.deb and its tarvik32-dbgsym package, one a line,
# as its last two lines. Reproducible: the root's build path, the file modes and every date (the
# suite's changelog entry) are the same wherever, whenever and with whatever umask it runs.
# Install with: sudo apt-get install ./build-package/bookworm/tarvik32_*.deb
set -euo pipefail
source_dir=$(realpath "$(dirname "$0")/..")
suite=${1:-bookworm}
out=$(realpath -m "${2:-$source_dir/build-package/$suite}")
case $suite in
  bookworm | trixie) ;;
  *) echo "usage: scripts/package.sh [bookworm|trixie [OUTDIR]]" >&2; exit 2 ;;
esac
"$source_dir/scripts/install-deps.sh" package
umask 022

# The root: build-essential and the Build-Depends of debian/control.
root_tar=$("$source_dir/scripts/package-root.sh" build "$suite")

scratch=$(mktemp -d /tmp/tarvik-package.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
# The source tree as git sees it (tracked and new files, not what .gitignore leaves out), or
# without a checkout everything but build directories; owner and modes as a fresh clone has them.
mkdir "$scratch/source"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    (cd "$source_dir" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) >"$scratch/files"
else
  (cd "$source_dir" && find . -path ./.git -prune -o -path './build*' -prune -o ! -type d -printf '%P\0') >"$scratch/files"
fi
tar -C "$source_dir" --null -T "$scratch/files" --owner=0 --group=0 --mode='u=rwX,go=rX' -cf "$scratch/source.tar"

# The suite's changelog: its own entry and the ones below it.
changelog="$source_dir/debian/changelog"
first=$(grep -n "^tarvik32 ([^)]*) $suite;" "$changelog" | head -n1 | cut -d: -f1)
[ -n "$first" ] || { echo "package.sh: debian/changelog has no entry for $suite" >&2; exit 1; }
tail -n +"$first" "$changelog" >"$scratch/changelog"

jobs=${TARVIK_JOBS:-$(nproc)}
log="$scratch/build.log"
status=0
"$source_dir/scripts/package-root.sh" unpack "$root_tar" "$scratch/root"
mkdir -p "$scratch/root/build"
mv "$scratch/source.tar" "$scratch/changelog" "$scratch/root/build/"
"$source_dir/scripts/package-root.sh" run "$scratch/root" sh -ec '
  umask 022
  mkdir -p /build/tarvik32
  tar -C /build/tarvik32 -xf /build/source.tar
  cp /build/changelog /build/tarvik32/debian/changelog
  cd /build/tarvik32
  exec env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/build LANG=C.UTF-8 \
    DEB_BUILD_OPTIONS="parallel='"$jobs"'" dpkg-buildpackage -b -us -uc' \
  >"$log" 2>&1 < <(:) || status=$?
if [ "$status" -ne 0 ]; then
  cat "$log" >&2
  echo "package.sh: dpkg-buildpackage failed for $suite" >&2
  exit 1
fi
mkdir -p "$out"
rm -f "$out"/tarvik32*.deb "$out"/tarvik32_*.buildinfo "$out"/tarvik32_*.changes
cp "$scratch"/root/build/tarvik32*.deb "$scratch"/root/build/tarvik32_*.buildinfo "$scratch"/root/build/tarvik32_*.changes "$out/"
cp "$log" "$out/build.log"
ls "$out"/tarvik32_*.deb "$out"/tarvik32-dbgsym_*.deb
