#!/usr/bin/env bash
# The installed game: `cmake --install` into a scratch folder puts every file
# where a desktop looks for it, the menu entry, the metainfo and the manual
# page pass their checkers, and the installed program, started from another
# folder with no data beside it, finds its data under its prefix: it reaches
# the title in a real window and ends cleanly on a close request. Then the
# Debian package: its dependencies found, and lintian with no error or warning
# (left out with --no-package, as for a build under the sanitizers, which is
# no build to package).
#
#   install_test.sh BUILD_DIR X_WINDOW_TOOL [--no-package]
set -euo pipefail
build=$(readlink -f "$1")
tool=$(readlink -f "$2")
package=true
[ "${3:-}" = --no-package ] && package=false
tests=$(dirname "$(readlink -f "$0")")
id=io.github.vurorudeva.Vurorudeva

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
work=$(mktemp -d)
game_pid=
xvfb_pid=
cleanup() {
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A prefix other than the one the build was configured with: the program
# finds its data by a relative path.
prefix=/opt/vurorudeva-test
DESTDIR=$work/root cmake --install "$build" --prefix "$prefix" >/dev/null
root=$work/root$prefix

expected=(
  games/vurorudeva games/vurorudeva-relay lib/systemd/system/vurorudeva-relay.service
  share/games/vurorudeva/tundra.bmp share/games/vurorudeva/tundra_hit.wav
  share/games/vurorudeva/tundra_fall.wav share/games/vurorudeva/icon.bmp
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml
  share/man/man6/vurorudeva.6.gz share/man/man6/vurorudeva-relay.6.gz
  share/doc/vurorudeva/changelog.gz share/doc/vurorudeva/copyright share/doc/vurorudeva/README.md
  share/doc/vurorudeva/docs/online.md share/doc/vurorudeva/docs/round.png
)
for size in 16 32 48 64 128 256; do
  icon=share/icons/hicolor/${size}x$size/apps/$id.png
  expected+=("$icon")
done
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || fail "$file was not installed"
done
for size in 16 32 48 64 128 256; do
  [ "$(identify -format %wx%h "$root/share/icons/hicolor/${size}x$size/apps/$id.png")" = "${size}x$size" ] ||
    fail "the ${size}x$size icon is of another size"
done
[ -x "$root/games/vurorudeva" ] || fail "the program is not executable"
echo "PASS: ${#expected[@]} files in place"
"$root/games/vurorudeva-relay" --version | grep -qx "vurorudeva-relay [0-9.]*" || fail "the relay's --version"
grep -qx "ExecStart=$prefix/games/vurorudeva-relay" "$root/lib/systemd/system/vurorudeva-relay.service" ||
  fail "the relay's unit starts another program"
# systemd-analyze checks the unit and that the program it names is there:
# the unit as installed at the prefix, pointed at the scratch folder (its
# manual page is not looked for, as it is not installed on this machine).
sed "s|^ExecStart=$prefix/|ExecStart=$root/|" "$root/lib/systemd/system/vurorudeva-relay.service" \
  >"$work/vurorudeva-relay.service"
systemd-analyze verify --man=no "$work/vurorudeva-relay.service" || fail "systemd-analyze verify"
echo "PASS: the relay and its unit"

desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop-file-validate"
grep -qx "Icon=$id" "$root/share/applications/$id.desktop" || fail "the menu entry names another icon"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$root/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo launches another menu entry"
MANWIDTH=80 man --warnings -l "$root/share/man/man6/vurorudeva.6.gz" >"$work/man.txt" 2>"$work/man.errors" ||
  fail "man could not show the page"
[ ! -s "$work/man.errors" ] || fail "the manual page has warnings: $(cat "$work/man.errors")"
grep -q -- "--print-keys" "$work/man.txt" || fail "the manual page lacks the options"
MANWIDTH=80 man --warnings -l "$root/share/man/man6/vurorudeva-relay.6.gz" >"$work/man.txt" 2>"$work/man.errors" ||
  fail "man could not show the relay's page"
[ ! -s "$work/man.errors" ] || fail "the relay's manual page has warnings: $(cat "$work/man.errors")"
echo "PASS: the menu entry, the metainfo and the manual page are valid"

# ---- The installed program, from a folder of its own ----
mkdir "$work/elsewhere" "$work/config"
cd "$work/elsewhere"
export XDG_CONFIG_HOME=$work/config # no player's settings
"$root/games/vurorudeva" --version | grep -qx "vurorudeva [0-9.]*" || fail "--version"

source "$tests/own_display.sh"
start_own_display 800x600
"$root/games/vurorudeva" 2>"$work/errors" &
game_pid=$!
window=$(timeout 20 xdotool search --sync --name 'Vurorudeva Rov!!' | head -n 1) ||
  fail "no window; standard error: $(cat "$work/errors")"
# The title's menu panel (grey at game pixel 172, 226; the screen lies 10
# client pixels in, at 1x on this display) shows once the data has loaded.
deadline=$((SECONDS + 20))
until [ "$("$tool" pixel "$window" 182 236 2>/dev/null)" = 192,192,192 ]; do
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended; standard error: $(cat "$work/errors")"
  [ "$SECONDS" -lt "$deadline" ] || fail "the title did not come up"
  sleep 0.2
done
"$tool" close "$window" || fail "the close request could not be sent"
for _ in $(seq 100); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
status=0
kill -0 "$game_pid" 2>/dev/null && fail "the game did not end within 10 s of the close request"
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || fail "exit status $status"
[ ! -s "$work/errors" ] || fail "standard error: $(cat "$work/errors")"
echo "PASS: the installed game found its data, showed the title and closed cleanly"

# ---- The Debian package ----
$package || exit 0
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(tail -n 20 "$work/cpack.log")"
deb=$work/package/vurorudeva_$("$root/games/vurorudeva" --version | head -1 | cut -d' ' -f2)_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
for package in fonts-ipafont-gothic xfonts-shinonome libsdl2-2.0-0 libenet7 libwebsockets17 libc6; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "the package does not depend on $package: $depends"
done
dpkg-deb -c "$deb" >"$work/contents"
grep -q " ./usr/games/vurorudeva$" "$work/contents" || fail "the package has no /usr/games/vurorudeva"
grep -q " ./usr/games/vurorudeva-relay$" "$work/contents" || fail "the package has no relay"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/systemd/system/vurorudeva-relay.service |
  grep -qx "ExecStart=/usr/games/vurorudeva-relay" || fail "the package's relay unit starts another program"
lintian --fail-on error,warning "$deb" 2>/dev/null || fail "lintian"
echo "PASS: $(basename "$deb"), lintian clean"
