#!/usr/bin/env bash
# The Debian packages as a Debian user gets them: package_test.sh SOURCE_DIR BUILD_DIR [KWIN_PROGRAM_TESTS]
# For Debian 12 (bookworm) and 13 (trixie): builds the suite's packages with scripts/package.sh,
# installs them into a clean root of that suite and checks them there (installed_checks.sh:
# lintian, the metadata, the package's own test that starts the installed program on Xvfb).
# With KWIN_PROGRAM_TESTS (the KWin program test of this build), the Debian 13 package is also
# installed in the Debian 13 desktop root, and the program it installed places a native Wayland
# window and an X11 window there, in that root's KWin.
# Then builds the Debian 12 packages once more from a copy of the source at another path with
# umask 0002, and the Debian 13 ones with dpkg-buildpackage straight from that copy in a Debian 13
# root, to see that they come out the same; and once from a copy that does not compile, to see
# that the script fails and shows the compiler's error.
# Needs root (the roots are mmdebstrap roots run with chroot). The roots are kept by
# scripts/debian-root.sh (build-SUITE, pkgtest-SUITE) and made again only when out of date; each
# use works on a fresh copy.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: the package test makes and enters Debian roots, which needs root"
  exit 77
fi
source_dir=$(realpath "$1")
build_dir=$(realpath -m "$2")
kwin_program_tests=${3:+$(realpath "$3")}
suites=(bookworm trixie)

failures=0
pass() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

scratch=$(mktemp -d /tmp/tarvik-package-test.XXXXXX)
# The roots' mounts belong to in-root.sh's own namespace and end with it.
trap 'rm -rf --one-file-system "$scratch"' EXIT
started=$SECONDS
export TARVIK_JOBS=${TARVIK_JOBS:-2}
debian_root="$source_dir/scripts/debian-root.sh"
in_root="$source_dir/scripts/in-root.sh"
# What runs in a root gets a clean environment, as a login there would.
root_env=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8)
# A clean copy of a kept root, for one use.
fresh_copy() { cp -a "$1" "$2"; }

# The roots that the packages are tried in: what lintian and the package's test need, made while
# the packages build.
mapfile -t test_depends < <(sed -n 's/^Depends: *//p' "$source_dir/debian/tests/control" | tr ',' '\n' |
  sed 's/^ *//; s/ *$//' | grep -vx '@')
for suite in "${suites[@]}"; do
  (
    at=$SECONDS
    "$debian_root" "pkgtest-$suite" "$suite" passwd lintian appstream desktop-file-utils "${test_depends[@]}" >"$scratch/root-$suite"
    echo "package_test: root pkgtest-$suite ready in $((SECONDS - at)) s, $(du -sm "$(cat "$scratch/root-$suite")" | cut -f1) MB"
  ) >"$scratch/root-$suite.log" 2>&1 &
  echo $! >"$scratch/root-$suite.pid"
done

for suite in "${suites[@]}"; do
  at=$SECONDS
  if ! "$source_dir/scripts/package.sh" "$suite" "$build_dir/$suite" >"$scratch/package-$suite.log" 2>&1; then
    sed 's/^/  /' "$scratch/package-$suite.log"
    fail "$suite: scripts/package.sh $suite"
    continue
  fi
  sed -n 's/^\(package.sh\|debian-root\): /  /p' "$scratch/package-$suite.log"
  deb=$(ls "$build_dir/$suite"/tarvik32_*.deb)
  dbgsym=$(ls "$build_dir/$suite"/tarvik32-dbgsym_*.deb 2>/dev/null || true)
  pass "$suite: built $(basename "$deb") and $(basename "${dbgsym:-no debug symbols package}") in $((SECONDS - at)) s"
  check "$suite: a debug symbols package" test -n "$dbgsym"
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "  $suite Depends: $depends"
  echo "  $suite Recommends: $(dpkg-deb -f "$deb" Recommends)"
  # The Qt of the suite's own archive, as dpkg-shlibdeps writes it: 6.4 in Debian 12, 6.8 in 13.
  case $suite in
    bookworm) qt='libqt6core6 \(>= 6\.4' ;;
    trixie) qt='libqt6core6t64 \(>= 6\.8' ;;
  esac
  check "$suite: Depends on the suite's Qt" grep -Eq "(^|, )$qt" <<<"$depends"
  check "$suite: Depends on the sound library that the program opens" grep -Eq '(^|, )libcanberra0(t64)?(,|$)' <<<"$depends"
  # Without a Japanese font every text of the program is empty boxes: a font is a dependency.
  check "$suite: Depends on a Japanese gothic font" grep -Eq '(^|, )fonts-ipafont-gothic \| fonts-japanese-gothic(,|$)' <<<"$depends"
  check "$suite: the description names the Wayland desktops' ways" \
    sh -c "dpkg-deb -f '$deb' Description | tr '\n' ' ' | grep -q 'through KWin.*through its own GNOME Shell *extension'"
  check "$suite: Section non-free/x11" test "$(dpkg-deb -f "$deb" Section)" = non-free/x11

  at=$SECONDS
  wait "$(cat "$scratch/root-$suite.pid")" || { sed 's/^/  /' "$scratch/root-$suite.log"; fail "$suite: the test root"; continue; }
  sed -n 's/^\(package_test\|debian-root\): /  /p' "$scratch/root-$suite.log"
  root="$scratch/pkgtest-$suite"
  fresh_copy "$(cat "$scratch/root-$suite")" "$root"
  mkdir -p "$root/pkgtest/debian"
  cp "$build_dir/$suite"/tarvik32*.deb "$build_dir/$suite"/tarvik32_*.changes "$build_dir/$suite"/tarvik32_*.buildinfo "$root/pkgtest/"
  cp -r "$source_dir/debian/tests" "$root/pkgtest/debian/"
  cp "$source_dir/tests/package/installed_checks.sh" "$root/pkgtest/"
  if "$in_root" "$root" -- "${root_env[@]}" bash /pkgtest/installed_checks.sh /pkgtest >"$scratch/installed-$suite.log" 2>&1; then
    cat "$scratch/installed-$suite.log"
    pass "$suite: installed and checked in a clean $suite root in $((SECONDS - at)) s"
  else
    cat "$scratch/installed-$suite.log"
    fail "$suite: installed and checked in a clean $suite root"
  fi
  rm -rf --one-file-system "$root"

  if [ "$suite" = trixie ] && [ -n "$kwin_program_tests" ]; then
    at=$SECONDS
    if "$source_dir/tests/support/desktop-generation.sh" trixie --bind "$(dirname "$build_dir")" --bind "$source_dir" \
        --install "$deb" -- env TARVIK_TEST_INSTALLED_PROGRAM=/usr/bin/tarvik32 "$kwin_program_tests" \
        --gtest_filter=ProgramOnKWin.PlacesWaylandAndX11WindowsItsSetFileNames >"$scratch/on-kwin.log" 2>&1; then
      grep -E '^desktop-generation:|^\[ quick placement \]' "$scratch/on-kwin.log" | sed 's/^/  /'
      pass "$suite: the installed program places a native Wayland and an X11 window in the $suite root's KWin in $((SECONDS - at)) s"
    else
      tail -n 40 "$scratch/on-kwin.log" | sed 's/^/  /'
      fail "$suite: the installed program places a native Wayland and an X11 window in the $suite root's KWin"
    fi
  fi
done

# The same source elsewhere, its files new and group-writable as umask 0002 leaves them.
copy="$scratch/another/path/tarvik32"
mkdir -p "$copy"
tar -C "$source_dir" --exclude=./.git --exclude='./build*' -cf - . | (umask 0002 && tar -C "$copy" -xmf - --no-same-permissions)
chmod -R g+w "$copy"
at=$SECONDS
if (umask 0002 && "$copy/scripts/package.sh" bookworm "$scratch/again") >"$scratch/package-again.log" 2>&1; then
  for name in $(cd "$build_dir/bookworm" && ls tarvik32*.deb); do
    if cmp -s "$build_dir/bookworm/$name" "$scratch/again/$name"; then
      pass "reproducible: $name is the same from another path with umask 0002"
    else
      fail "reproducible: $name differs from another path with umask 0002"
      diff <(dpkg-deb -c "$build_dir/bookworm/$name") <(dpkg-deb -c "$scratch/again/$name") | sed 's/^/  /' || true
    fi
  done
  echo "  the second build took $((SECONDS - at)) s"
else
  sed 's/^/  /' "$scratch/package-again.log"
  fail "scripts/package.sh from another path with umask 0002"
fi

# Debian 13's packages as dpkg-buildpackage builds them in a Debian 13 root straight from a source
# tree, at another path and with umask 0002: the same as the script's.
root="$scratch/root-direct"
mapfile -t build_depends < <("$source_dir/scripts/build-depends.sh")
fresh_copy "$("$debian_root" build-trixie trixie build-essential "${build_depends[@]}")" "$root"
mkdir -p "$root/srv/another/path"
tar -C "$copy" -cf - . | tar -C "$root/srv/another/path" -xf -
at=$SECONDS
if "$in_root" "$root" -- "${root_env[@]}" sh -c "umask 0002 && cd /srv/another/path && DEB_BUILD_OPTIONS=parallel=$TARVIK_JOBS dpkg-buildpackage -b -us -uc" \
  >"$scratch/direct.log" 2>&1; then
  for name in $(cd "$build_dir/trixie" && ls tarvik32*.deb); do
    if cmp -s "$build_dir/trixie/$name" "$root/srv/another/$name"; then
      pass "reproducible: dpkg-buildpackage -b in a source tree builds the same $name as scripts/package.sh trixie"
    else
      fail "reproducible: dpkg-buildpackage -b in a source tree builds another $name than scripts/package.sh trixie"
      diff <(dpkg-deb -c "$build_dir/trixie/$name") <(dpkg-deb -c "$root/srv/another/$name") | sed 's/^/  /' || true
    fi
  done
  echo "  the direct build took $((SECONDS - at)) s"
else
  tail -n 30 "$scratch/direct.log" | sed 's/^/  /'
  fail "dpkg-buildpackage -b in a Debian 13 root"
fi
rm -rf --one-file-system "$root"

# A build that fails shows the compiler's error and says so in its status.
broken=$(ls "$copy"/src/rules/core/*.cpp | head -n1)
echo '#error the package script shows this error' >>"$broken"
status=0
"$copy/scripts/package.sh" bookworm "$scratch/broken" >"$scratch/package-broken.log" 2>&1 || status=$?
check "a failed build: package.sh fails and shows the compiler's error" \
  sh -c "test $status -ne 0 && grep -q 'error: #error the package script shows this error' '$scratch/package-broken.log'"

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "all package checks passed in $((SECONDS - started)) s"
