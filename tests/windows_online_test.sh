#!/usr/bin/env bash
# The Windows edition online against the Linux one, both on this machine:
# the Windows runner under wine and the Linux runner play a whole scripted
# match through vurorudeva-relay's room, the Windows one hosting, then
# joining; then directly, Windows hosting on a port, and after a room whose
# relay told each its friend's address (the path of the short-lived
# datagrams that open a home router). Each time both keep the very same
# trace and recording, and the Windows recording replays on Linux to that
# trace. Then the Windows game in a real window on an Xvfb of its own joins
# a Linux runner's room: its title is the runner's shot pixel for pixel, it
# ends with status 0 when the friend leaves, and keeps the session in
# %LOCALAPPDATA%\vurorudeva\sessions, which replays on Linux to the
# runner's trace.
#
#   windows_online_test.sh WINDOWS_BUILD REPLAY RELAY X_WINDOW_TOOL
set -euo pipefail
windows=$(cd "$1" && pwd)
replay=$2
relay=$3
tool=$4
work=$(mktemp -d)

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.err; do [ -f "$log" ] && sed "s|^|$(basename "$log"): |" "$log" >&2; done
  exit 1
}

source "$(dirname "$0")/own_display.sh"
source "$(dirname "$0")/wine.sh"
start_own_display 1024x768
pids=()
sessions=
cleanup() {
  ((${#pids[@]})) && kill -9 "${pids[@]}" 2>/dev/null
  [ -n "$sessions" ] && rm -rf "$sessions"
  stop_wine
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_wine

# The match of online_test.sh: the right player walks out of the field
# for a ring-out while Player1 makes and throws; the host closes the game.
cp "$(dirname "$0")/scripts/online_host.txt" "$work/host.txt"
cp "$(dirname "$0")/scripts/online_guest.txt" "$work/guest.txt"

# start SYSTEM NAME OPTIONS...: the runner of SYSTEM (linux or windows)
# in the background, its trace, recording and standard error named NAME.
start() {
  local system=$1 name=$2 runner=$replay files=$work
  shift 2
  if [ "$system" = windows ]; then
    runner="wine $windows/vurorudeva-replay.exe"
    files=$(winepath -w "$work")
    $runner --trace "$files\\$name.trace" --record "$files\\$name.rec" "$@" 2>"$work/$name.err" &
  else
    $runner --trace "$work/$name.trace" --record "$work/$name.rec" "$@" 2>"$work/$name.err" &
  fi
  pids+=($!)
  eval "${name}_pid=$!"
}
# A script of the work folder as the runner of SYSTEM names it.
script() {
  if [ "$1" = windows ]; then echo "$(winepath -w "$work")\\$2"; else echo "$work/$2"; fi
}

source "$(dirname "$0")/runner_ends.sh"
# Waits up to SECONDS for standard error of NAME to hold PATTERN, and
# prints the match (a Windows program ends its lines with CR LF).
said() {
  local name=$1 pattern=$2 deadline=$((SECONDS + $3)) match
  until match=$(tr -d '\r' <"$work/$name.err" 2>/dev/null | grep -o "$pattern" | head -n 1) && [ -n "$match" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$name did not say '$pattern'"
    sleep 0.05
  done
  echo "$match"
}

# Both played the same session, and the Windows recording replays on Linux to it.
same_session() {
  cmp "$work/host.trace" "$work/guest.trace" || fail "$1: the two traces differ"
  grep -q '"ev":"result"' "$work/host.trace" || fail "$1: no round was played"
  grep -q '"ev":"exit".*"why":"close"' "$work/host.trace" || fail "$1: the session did not end with the close"
  diff <(grep -v '^#' "$work/host.rec") <(grep -v '^#' "$work/guest.rec") || fail "$1: the recordings differ"
  "$replay" --trace "$work/replayed.trace" "$work/$2.rec" || fail "$1: the Windows recording does not replay on Linux"
  cmp "$work/host.trace" "$work/replayed.trace" || fail "$1: the Windows recording replays differently on Linux"
  rm -f "$work"/{host,guest,replayed}.{trace,rec}
  echo "PASS: $1"
}

"$relay" --port 0 2>"$work/relay.err" &
pids+=($!)
at="127.0.0.1:$(said relay 'UDP port [0-9]*' 10 | grep -o '[0-9]*$')"

# room HOST_SYSTEM GUEST_SYSTEM [GUEST OPTIONS]: a match through a room of the relay.
room() {
  local host_system=$1 guest_system=$2 code
  shift 2
  rm -f "$work/host.err"
  start "$host_system" host --host --relay "$at" "$(script "$host_system" host.txt)"
  code=$(said host '^room: .*' 60 | cut -c7-)
  start "$guest_system" guest --join "$code" --relay "$at" "$@" "$(script "$guest_system" guest.txt)"
  finish guest 0 180
  finish host 0 30
}

room windows linux --relay-only
grep -q "through the relay" "$work/guest.err" || fail "the Linux guest did not play through the relay"
same_session "the Windows runner hosted a room of the relay and the Linux one joined" host

room linux windows --relay-only
grep -q "through the relay" "$work/guest.err" || fail "the Windows guest did not play through the relay"
same_session "the Linux runner hosted a room of the relay and the Windows one joined" guest

rm -f "$work/host.err"
start windows host --host 0 "$(script windows host.txt)"
start linux guest --join "127.0.0.1:$(said host 'on port [0-9]*' 60 | grep -o '[0-9]*$')" "$work/guest.txt"
finish guest 0 180
finish host 0 30
same_session "the Windows runner hosted on a port and the Linux one joined it directly" host

room linux windows
grep -q "directly" "$work/guest.err" || fail "told each other's address, the games did not reach each other directly"
same_session "told each other's address by the relay, the Windows runner reached the Linux one directly" guest

# ---- The Windows game in its window joins a Linux runner's room ----

# The runner shoots its title in the online session, and closes its game
# (the friend leaves) 17 s of the game later: time enough to find the same
# title in the window, since neither game runs ahead of the other.
sessions=$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')")/vurorudeva/sessions
rm -rf "$sessions"
mkdir -p "$work/shots"
printf '3090 shot title.png\n20000 close\n' >"$work/friend.txt"
rm -f "$work/host.err"
start linux host --host --relay "$at" --shots "$work/shots" "$work/friend.txt"
code=$(said host '^room: .*' 60 | cut -c7-)
wine "$windows/vurorudeva.exe" --join "$code" --relay "$at" --relay-only 2>"$work/window.err" &
window_pid=$!
pids+=("$window_pid")
window=$(timeout 30 xdotool search --sync --name 'through the relay: you play the right player' | head -n 1) ||
  fail "no window saying how it plays (its caption: '$(xdotool search --name 'Vurorudeva' getwindowname 2>/dev/null)')"
eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y, WIDTH, HEIGHT
scale=$((WIDTH / 532))

# The game screen alone, at the game's own pixels.
shot() {
  import -window root "$work/root.png"
  convert "$work/root.png" -crop $((512 * scale))x$((424 * scale))+$((X + 10 * scale))+$((Y + 10 * scale)) \
    +repage -sample 512x424 "$work/$1.png"
}
same_picture() {
  cmp -s <(convert "$1" -depth 8 rgb:-) <(convert "$2" -depth 8 rgb:-)
}
seconds=30 eventually test -s "$work/shots/title.png" || fail "the runner shot no title"
deadline=$((SECONDS + 40))
until shot window-title && same_picture "$work/window-title.png" "$work/shots/title.png"; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the window's title is not the runner's (see $work/window-title.png)"
  sleep 0.2
done
echo "PASS: the Windows window's title is the Linux runner's, pixel for pixel"
finish host 0 120
deadline=$((SECONDS + 30))
while kill -0 "$window_pid" 2>/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the window did not end when its friend left"
  sleep 0.1
done
status=0
wait "$window_pid" || status=$?
[ "$status" -eq 0 ] || fail "the window ended with status $status when its friend left"
grep -q "your friend closed the game" "$work/window.err" || fail "the window did not say its friend left"
kept=$(find "$sessions" -name 'online-*-guest.txt' | head -n 1)
[ -n "$kept" ] || fail "no session kept in %LOCALAPPDATA%\\vurorudeva\\sessions"
diff <(grep -v '^#' "$work/host.rec") <(grep -v '^#' "$kept") || fail "the kept session differs from the runner's"
"$replay" --trace "$work/kept.trace" "$kept" || fail "the kept session does not replay on Linux"
cmp "$work/host.trace" "$work/kept.trace" || fail "the kept session replays differently on Linux"
echo "PASS: the Windows window ended with status 0 when its friend left, its session kept and replayed on Linux"
