#!/usr/bin/env bash
# Two windows on one machine play a whole match together online, each with
# its own keyboard's events: the host (Player1) starts the match, the guest
# walks its right player out of the field with Player1's keys of its own
# keyboard, and ESC on the title ends both. Both windows must have played
# the very same session: the same trace and recording, which the replay
# runner plays over to that trace.
#
#   online_window_test.sh GAME REPLAY
set -euo pipefail
game=$1
replay=$2

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.err; do [ -f "$log" ] && sed "s|^|$(basename "$log"): |" "$log" >&2; done
  for kept in "$work"/*.rec; do [ -f "$kept" ] && tail -n 5 "$kept" | sed "s|^|$(basename "$kept"): |" >&2; done
  exit 1
}

source "$(dirname "$0")/own_display.sh"
start_own_display 1280x1024
work=$(mktemp -d)
export XDG_DATA_HOME=$work
host_pid=
guest_pid=
cleanup() {
  for pid in $host_pid $guest_pid; do kill "$pid" 2>/dev/null || true; done
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("", 0)); print(s.getsockname()[1])')
"$game" --host "$port" --record "$work/host.rec" --trace "$work/host.trace" 2>"$work/host.err" &
host_pid=$!
sleep 0.5
"$game" --join "127.0.0.1:$port" --record "$work/guest.rec" --trace "$work/guest.trace" 2>"$work/guest.err" &
guest_pid=$!
host_window=$(timeout 15 xdotool search --sync --name 'you play Player1' | head -n 1) || fail "no host window"
guest_window=$(timeout 15 xdotool search --sync --name 'you play the right player' | head -n 1) || fail "no guest window"
xdotool windowmove "$guest_window" 640 0

# Whether the host's trace comes to have $1 lines matching $3 within $2 seconds.
in_trace_within() {
  local deadline=$((SECONDS + $2))
  until [ "$(grep -c "$3" "$work/host.trace" || true)" -ge "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
# Waits up to $2 seconds for the host's trace to have $1 lines matching $3.
wait_in_trace() {
  in_trace_within "$@" || fail "no $1 lines $3 in the trace within $2 s"
}
# Keys typed into one window: the one that has the keyboard.
on() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  shift
  xdotool "$@"
}
# Space on the host's window until the trace has $1 lines matching $2 (a
# round shows 9 s after it). A press the game took before it waited for one
# (during the title's stretch, or on a machine so busy that the game's
# clock fell behind real time) is forgotten, as the game forgets keys
# pressed before it asks: a player would press again.
space_until() {
  for _ in 1 2 3; do
    on "$host_window" key space
    in_trace_within "$1" 15 "$2" && return
  done
  fail "no $1 lines $2 in the trace within 30 s of Space"
}

wait_in_trace 1 15 '"ev":"title"'
for round in 1 2 3; do
  space_until "$round" '"ev":"round"'
  on "$host_window" key --delay 60 z z z z a
  # The guest's window keeps the keyboard while its key is held: a window
  # losing it lets go of its keys.
  on "$guest_window" keydown c  # Player1's step right: the right player's, online
  wait_in_trace "$round" 30 '"ev":"result"'
  on "$guest_window" keyup c
  sleep 0.5
done
space_until 2 '"ev":"title"'  # after the third round
sleep 0.5
on "$guest_window" key Escape  # either player's ESC says goodbye for both

for side in host guest; do
  pid_var="${side}_pid"
  deadline=$((SECONDS + 20))
  while kill -0 "${!pid_var}" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the $side's game did not end"
    sleep 0.2
  done
  wait "${!pid_var}" || fail "the $side's game ended with status $?"
  eval "${side}_pid="
done
grep -q '"ev":"exit".*"why":"quit"' "$work/host.trace" || fail "the match did not end by quitting"
[ "$(grep -c '"wins":\[3,0\]' "$work/host.trace")" -ge 1 ] || fail "Player1 did not win three rounds by the ring-outs"
cmp "$work/host.trace" "$work/guest.trace" || fail "the two windows' traces differ"
diff <(grep -v '^#' "$work/host.rec") <(grep -v '^#' "$work/guest.rec") || fail "the recordings differ"
"$replay" --trace "$work/replayed.trace" "$work/host.rec" || fail "the recording does not replay"
cmp "$work/host.trace" "$work/replayed.trace" || fail "the recording replays differently"
grep -q "the online session ended: the game was quit" "$work/guest.err" || fail "the guest was not told"
echo "two windows played one match online, the same in both"
