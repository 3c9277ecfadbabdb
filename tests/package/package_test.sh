#!/usr/bin/env bash
# The Debian package as a user gets it: package_test.sh SOURCE_DIR BUILD_DIR
# Builds it with scripts/package.sh, and once more from a copy of the source tree to see that the
# package comes out the same, checks it with lintian, desktop-file-validate and appstreamcli,
# unpacks it into a scratch root and runs the unpacked program there, on Xvfb with openbox, as an
# unprivileged user with a scratch home, its program directory read-only. That user needs nothing
# from the source or build tree, which may lie where it cannot go (a clone under /root).
set -euo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath -m "$2")

failures=0
pass() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }
# Polls a condition until it holds or the deadline (in tenths of a second) passes.
wait_for() {
  local tenths=$1; shift
  for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  "$@"
}

scratch=$(mktemp -d /tmp/tarvik-package.XXXXXX)
chmod 755 "$scratch"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  chmod -R u+w "$scratch" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
# The test runs from a directory that only its own user can enter, as a build tree under /root
# would be: nothing that runs as the unprivileged user may depend on the directory it starts in.
mkdir -m 700 "$scratch/private"
cd "$scratch/private"

started=$SECONDS
export TARVIK_JOBS=${TARVIK_JOBS:-2}
# --- Build ---------------------------------------------------------------------------------
"$source_dir/scripts/package.sh" "$build_dir" >"$scratch/package.log" 2>&1 ||
  { cat "$scratch/package.log"; echo "FAIL: scripts/package.sh"; exit 1; }
deb=$(tail -n1 "$scratch/package.log")
[ -f "$deb" ] || { cat "$scratch/package.log"; echo "FAIL: no package built"; exit 1; }
pass "built $(basename "$deb") in $((SECONDS - started)) s"

# A second checkout of the same source, its files new, built in another directory: the same package.
copy="$scratch/source-copy"
mkdir "$copy"
tar -C "$source_dir" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$copy" -xmf -
rebuilt_at=$SECONDS
if "$copy/scripts/package.sh" >"$scratch/package-again.log" 2>&1; then
  again=$(tail -n1 "$scratch/package-again.log")
  if cmp -s "$deb" "$again"; then
    pass "reproducible: a second checkout builds the same package ($((SECONDS - rebuilt_at)) s)"
  else
    fail "reproducible: a second checkout builds a different package"
    # What differs: member names and dates, then contents.
    diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$again") | sed 's/^/  /' || true
    mkdir "$scratch/differs"
    dpkg-deb -R "$deb" "$scratch/differs/1"
    dpkg-deb -R "$again" "$scratch/differs/2"
    diff -rq "$scratch/differs/1" "$scratch/differs/2" | sed 's/^/  /' || true
  fi
else
  sed 's/^/  /' "$scratch/package-again.log"
  fail "scripts/package.sh in a second checkout"
fi
# A build that fails shows the compiler's error and says so in its status.
broken=$(ls "$copy"/src/core/*.cpp | head -n1)
echo '#error the package script shows this error' >>"$broken"
status=0
"$copy/scripts/package.sh" >"$scratch/package-broken.log" 2>&1 || status=$?
check "a failed build: package.sh fails and shows the compiler's error" \
  sh -c "test $status -ne 0 && grep -q 'error: #error the package script shows this error' '$scratch/package-broken.log'"
check "package name and version" test "$(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')" = "Package: tarvik32 Version: 2.5 "
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"
# Computed from the linked libraries: versioned entries for Qt and xcb, as dpkg-shlibdeps writes them.
check "Depends computed from the linked libraries" grep -Eq 'libqt6widgets6 \(>= [0-9.]+\).*libxcb1 \(>= [0-9.]+\)' <<<"$depends"
# The chime's sound library is opened, not linked: it is named by hand.
check "Depends names the sound library" grep -Eq '(^|, )libcanberra0(,|$)' <<<"$depends"
# Without a Japanese font every text of the program is empty boxes: a font is a dependency.
check "Depends names a Japanese font" grep -Eq '(^|, )fonts-ipafont-gothic \| fonts-japanese-gothic(,|$)' <<<"$depends"
check "the description names the Wayland desktops' ways" \
  sh -c "dpkg-deb -f '$deb' Description | tr '\n' ' ' | grep -q 'through KWin.*through its own GNOME Shell *extension'"

# --- The unprivileged user ------------------------------------------------------------------
# As root the program runs as a user of its own; as anyone else it runs as that user.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  user=tarvik-pkgtest
  (
    flock 9
    id "$user" >/dev/null 2>&1 ||
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
  ) 9>/tmp/tarvik-pkgtest-user.lock
  as_user=(setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --clear-groups --)
fi
# Started from the scratch directory, which the user can read.
run_as_user() { (cd "$scratch" && "${as_user[@]}" "$@"); }

# --- Lintian ---------------------------------------------------------------------------------
chmod 644 "$deb"
cp "$deb" "$scratch/"
deb="$scratch/$(basename "$deb")"
mkdir -m 777 "$scratch/lintian-home"
if run_as_user env HOME="$scratch/lintian-home" lintian --fail-on error --display-info "$deb" >"$scratch/lintian.log" 2>&1; then
  pass "lintian reports no errors"
else
  fail "lintian"
fi
sed 's/^/  lintian: /' "$scratch/lintian.log"

# --- Unpacked into a scratch root --------------------------------------------------------------
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -c "$deb" | awk '{print "  " $NF}'
for f in usr/bin/tarvik32 usr/share/applications/tarvik32.desktop usr/share/metainfo/org.example.tarvik32.metainfo.xml \
  usr/share/man/man1/tarvik32.1.gz usr/share/doc/tarvik32/copyright usr/share/doc/tarvik32/changelog.gz \
  usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64}/apps/tarvik32.png; do
  check "ships $f" test -s "$root/$f"
done
check "ships the directory usr/share/tarvik32" test -d "$root/usr/share/tarvik32"
# Every file the build placed beside the executable (documents, chime) is shipped.
for name in TARVIK32.DOC TARVIK32.HIS TK_ALARM.WAV; do
  if [ -e "$build_dir/bin/$name" ]; then
    check "ships $name" cmp -s "$build_dir/bin/$name" "$root/usr/share/tarvik32/$name"
  fi
done
check "desktop-file-validate accepts the menu entry" desktop-file-validate "$root/usr/share/applications/tarvik32.desktop"
check "appstreamcli accepts the metadata" appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.tarvik32.metainfo.xml"
check "the manual page formats" sh -c "zcat '$root/usr/share/man/man1/tarvik32.1.gz' | groff -man -Tutf8 -ww -z 2>&1 | (! grep .)"
check "the manual page names the recovery files in the state directory" \
  sh -c "zcat '$root/usr/share/man/man1/tarvik32.1.gz' | groff -man -Tutf8 -P-cbou 2>/dev/null | grep -q 'tarvik/TARVIK_1.INI.UNSAVED ... TARVIK_9.INI.UNSAVED'"
check "the AppStream text names KWin and the GNOME Shell extension" \
  sh -c "tr -s ' \n' ' ' <'$root/usr/share/metainfo/org.example.tarvik32.metainfo.xml' | grep -q 'through KWin, and on GNOME.s Wayland desktop through its own GNOME Shell extension'"
check "the manual's system requirements name KWin and the GNOME Shell extension" \
  sh -c "sed -n '/^動作環境/,/^\$/p' '$root/usr/share/tarvik32/TARVIK32.DOC' | tr -d '\n' | grep -q 'KWin を通して.*GNOME Shell 拡張'"
# The program directory belongs to nobody who runs the program.
chmod -R a-w "$root"

home="$scratch/home"
runtime="$scratch/run"
mkdir -m 700 "$home" "$runtime"
[ ${#as_user[@]} -eq 0 ] || chown "$user:" "$home" "$runtime"
program="$root/usr/bin/tarvik32"
# The program as the user starts it: a clean environment with the scratch home.
user_env=(env -i HOME="$home" XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin LANG=C.UTF-8)

# --- Without a display -------------------------------------------------------------------------
status=0
run_as_user "${user_env[@]}" "$program" >"$scratch/out" 2>"$scratch/err" || status=$?
check "no display: exit status 1" test "$status" -eq 1
check "no display: one line that says what is needed" \
  sh -c "test \"\$(wc -l <'$scratch/err')\" -eq 1 && grep -q 'DISPLAY is not set' '$scratch/err' && test ! -s '$scratch/out'"
sed 's/^/  stderr: /' "$scratch/err"
status=0
run_as_user "${user_env[@]}" DISPLAY="$scratch/no-server:0" "$program" >"$scratch/out" 2>"$scratch/err" || status=$?
check "a display that cannot be opened: exit status 1 and one line" \
  sh -c "test $status -eq 1 && test \"\$(wc -l <'$scratch/err')\" -eq 1 && grep -q 'cannot open the X display' '$scratch/err'"
sed 's/^/  stderr: /' "$scratch/err"
status=0
run_as_user "${user_env[@]}" WAYLAND_DISPLAY=wayland-0 XDG_SESSION_TYPE=wayland "$program" 2>"$scratch/err" || status=$?
check "Wayland without X11: exit status 1 and one line" \
  sh -c "test $status -eq 1 && test \"\$(wc -l <'$scratch/err')\" -eq 1 && grep -q 'Wayland session has no X11' '$scratch/err'"
sed 's/^/  stderr: /' "$scratch/err"

# --- --help and --version ------------------------------------------------------------------------
status=0
run_as_user "${user_env[@]}" "$program" --version >"$scratch/out" 2>&1 || status=$?
check "--version" sh -c "test $status -eq 0 && test \"\$(cat '$scratch/out')\" = 'Tarvik 32 Ver 2.5'"
status=0
run_as_user "${user_env[@]}" "$program" --help >"$scratch/out" 2>&1 || status=$?
check "--help: usage in Japanese and English, with where the files live" \
  sh -c "test $status -eq 0 && grep -q '^使い方: tarvik32' '$scratch/out' && grep -q '^Usage: tarvik32' '$scratch/out' &&
         grep -qF 'TARVIK_9.INI): $home/.config/tarvik/' '$scratch/out' && grep -qF '$root/usr/share/tarvik32/' '$scratch/out'"
check "nothing written so far: no file, no lock" test -z "$(find "$home" "$runtime" -mindepth 1)"

# --- On a display ----------------------------------------------------------------------------------
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
wait_for 100 test -s "$scratch/display" || { cat "$scratch/xvfb.log"; echo "FAIL: Xvfb"; exit 1; }
display=":$(head -n1 "$scratch/display")"
export DISPLAY="$display"
openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
pids+=($!)
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for 100 wm_ready || { cat "$scratch/openbox.log"; echo "FAIL: openbox"; exit 1; }
window_titled() { xdotool search --name "^$1\$" 2>/dev/null | head -n1; }
has_window() { [ -n "$(window_titled "$1")" ]; }
start_program() {
  # exec: the process id is the program's own.
  (cd "$scratch" && exec "${as_user[@]}" "${user_env[@]}" DISPLAY="$display" "${session_env[@]}" "$program" "$@" >>"$scratch/program.log" 2>&1) &
  program_pid=$!
  pids+=("$program_pid")
}
stop_program() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
}
config="$home/.config/tarvik"
session_env=()

# First start: the set file and the profile are made in ~/.config/tarvik/, with the first-run message.
start_program
check "first start: TARVIK_1.INI in ~/.config/tarvik/" wait_for 200 test -f "$config/TARVIK_1.INI"
check "first start: the first-run message shows" wait_for 200 has_window "TARVIK 初期メッセージ"
check "first start: WIN.INI beside it" grep -q '^File_No=1' "$config/WIN.INI"
if [ ${#as_user[@]} -ne 0 ]; then
  check "first start: the files are the user's own" test "$(stat -c %U "$config/TARVIK_1.INI" "$config/WIN.INI" | sort -u)" = "$user"
fi
check "first start: the program keeps running" kill -0 "$program_pid"
# While it runs, --help and --version answer and leave it alone.
version_beside() { [ "$(run_as_user "${user_env[@]}" DISPLAY="$display" "$program" --version)" = "Tarvik 32 Ver 2.5" ]; }
check "--version beside the running program" version_beside
stop_program

# Second start: a window that the set file names is placed. The entry keeps the size (0) and asks
# for left 100 and top 80 of the outer frame. This start is in a Wayland session with XWayland: the
# program runs on X11 and says once that only X11 windows can be placed.
session_env=(WAYLAND_DISPLAY=wayland-tarvik-test XDG_SESSION_TYPE=wayland)
: >"$scratch/program.log"
printf '0000,0000,0100,0080:Tarvik package test\r\n' >"$config/TARVIK_1.INI"
[ ${#as_user[@]} -eq 0 ] || chown "$user:" "$config/TARVIK_1.INI"
start_program
check "the main window \"Tarvik 32\" opens" wait_for 200 has_window "Tarvik 32"
check "no first-run message when the set file exists" sh -c "! xdotool search --name '^TARVIK 初期メッセージ\$' >/dev/null 2>&1"
xterm -T "Tarvik package test" -geometry 40x8+500+400 >/dev/null 2>&1 &
pids+=($!)
wait_for 200 has_window "Tarvik package test" || fail "the test window appears"
target=$(window_titled "Tarvik package test")
outer_origin() {
  local x y ext l r t b
  x=$(xwininfo -id "$target" | awk '/Absolute upper-left X/ {print $4}')
  y=$(xwininfo -id "$target" | awk '/Absolute upper-left Y/ {print $4}')
  ext=$(xprop -id "$target" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r l r t b <<<"${ext:-0,0,0,0}"
  echo "$((x - l)),$((y - t))"
}
placed() { xdotool windowactivate "$target" >/dev/null 2>&1 || true; [ "$(outer_origin)" = "100,80" ]; }
check "a window that the set file names is placed at 100,80" wait_for 150 placed
echo "  test window's outer origin: $(outer_origin)"
check "the program keeps running" kill -0 "$program_pid"
check "under Wayland with XWayland: said once that only X11 windows are placed" \
  test "$(grep -c 'only X11 windows can be placed' "$scratch/program.log")" -eq 1
stop_program

check "the read-only program directory stayed as it was" test -z "$(find "$root" -newer "$deb" ! -type d)"
if [ "$failures" -ne 0 ]; then
  echo "--- program log"; cat "$scratch/program.log" || true
  echo "$failures checks failed"
  exit 1
fi
echo "all package checks passed in $((SECONDS - started)) s"
