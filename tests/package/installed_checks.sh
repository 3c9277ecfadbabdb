#!/bin/bash
# Runs inside a clean root of the package's own suite (package_test.sh puts it there):
#   installed_checks.sh DIR   DIR holds the suite's .changes with its packages, and debian/tests.
# Installs the packages from the suite's archive as a user would, checks them with lintian, the
# installed metadata with appstreamcli and desktop-file-validate, and runs the package's own test
# (debian/tests) as an unprivileged user, as autopkgtest does.
set -euo pipefail
dir=$1
cd "$dir"
failures=0
pass() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")

export DEBIAN_FRONTEND=noninteractive
if apt-get update -qq >apt.log 2>&1 && apt-get install -y -qq ./tarvik32_*.deb ./tarvik32-dbgsym_*.deb >>apt.log 2>&1; then
  pass "$suite: the packages install from the suite's archive"
else
  sed 's/^/  apt: /' apt.log
  fail "$suite: the packages install from the suite's archive"
  exit 1
fi
check "$suite: the program and its debug symbols are installed" \
  sh -c "dpkg-query -W -f='\${Status}\n' tarvik32 tarvik32-dbgsym | grep -c 'install ok installed' | grep -qx 2"
check "$suite: a Japanese gothic font is installed with it" \
  sh -c "dpkg-query -W -f='\${db:Status-Status} \${Package} \${Provides}\n' | grep -q '^installed .*fonts-japanese-gothic'"

user=tarvik-pkgtest
useradd --create-home --shell /bin/bash "$user"
chmod 755 "$dir"
chmod 644 ./*.deb ./*.changes ./*.buildinfo

# Lintian, every tag shown, overridden ones as O:; a tag of any other level fails. (Lintian's own
# --fail-on counts the overridden tags that --show-overrides shows.)
status=0
runuser -u "$user" -- env HOME="/home/$user" lintian -EvIL +pedantic --show-overrides ./*.changes >lintian.log 2>&1 || status=$?
echo "  lintian $(lintian --version | sed 's/^Lintian v//') -EvIL +pedantic --show-overrides, status $status:"
sed 's/^/    /' lintian.log
check "$suite: lintian reports nothing that no override explains" sh -c "test $status -eq 0 && ! grep -Eq '^[EWIPX]: ' lintian.log"

metainfo=/usr/share/metainfo/org.example.tarvik32.metainfo.xml
appstreamcli validate --pedantic --no-net "$metainfo" >appstream.log 2>&1 || true
echo "  appstreamcli $(appstreamcli --version | sed 's/.*: //') validate --pedantic:"
sed 's/^/    /' appstream.log
# Clean: no message of any level, only the verdict.
check "$suite: appstreamcli --pedantic accepts the metadata with nothing to say" \
  sh -c "grep -q 'Validation was successful' appstream.log && ! grep -Eq '^[EWIP]:' appstream.log"
check "$suite: desktop-file-validate accepts the menu entry" desktop-file-validate /usr/share/applications/tarvik32.desktop
for f in TARVIK32.DOC TARVIK32.HIS TK_ALARM.WAV tarvik32_kwin.js; do
  check "$suite: ships /usr/share/tarvik32/$f" test -s "/usr/share/tarvik32/$f"
done
check "$suite: the manual page formats without a warning" \
  sh -c "zcat /usr/share/man/man1/tarvik32.1.gz | groff -man -Tutf8 -ww -z 2>&1 | (! grep .)"
check "$suite: the manual page names the recovery files in the state directory" \
  sh -c "zcat /usr/share/man/man1/tarvik32.1.gz | groff -man -Tutf8 -P-cbou 2>/dev/null | grep -q 'tarvik/TARVIK_1.INI.UNSAVED ... TARVIK_9.INI.UNSAVED'"
check "$suite: the AppStream text names KWin and the GNOME Shell extension" \
  sh -c "tr -s ' \n' ' ' <$metainfo | grep -q 'through KWin, and on GNOME.s Wayland desktop through its own GNOME Shell extension'"
check "$suite: the manual's system requirements name KWin and the GNOME Shell extension" \
  sh -c "sed -n '/^動作環境/,/^\$/p' /usr/share/tarvik32/TARVIK32.DOC | tr -d '\n' | grep -q 'KWin を通して.*GNOME Shell 拡張'"
for f in scalable/apps/tarvik32.svg {16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/tarvik32.png; do
  check "$suite: icon $f" test -s "/usr/share/icons/hicolor/$f"
done

# The GNOME Shell extension forms that the suite's Shell loads: 43 in Debian 12, 48 in Debian 13.
case $suite in
  bookworm) shell=43 ;;
  trixie) shell=48 ;;
esac
check "$suite: an installed form of the GNOME Shell extension names GNOME Shell $shell" \
  sh -c "grep -q '\"$shell\"' /usr/share/gnome-shell/extensions/*/metadata.json"

# The package's own test, as autopkgtest runs it: as a user, with a scratch directory of its own.
tmp=$(runuser -u "$user" -- mktemp -d)
if runuser -u "$user" -- env AUTOPKGTEST_TMP="$tmp" "$dir/debian/tests/starts-on-xvfb" >autopkgtest.log 2>&1; then
  sed 's/^/  /' autopkgtest.log
  pass "$suite: debian/tests/starts-on-xvfb"
else
  sed 's/^/  /' autopkgtest.log
  fail "$suite: debian/tests/starts-on-xvfb"
fi
# The root may share the host's /tmp.
rm -rf "$tmp"
[ "$failures" -eq 0 ]
