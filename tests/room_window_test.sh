#!/usr/bin/env bash
# The window while it waits for a friend. A window hosting a room through
# vurorudeva-relay on loopback opens at once, the game screen black in it,
# and its caption shows the room's code; a replay runner joins with that
# code and the two play a short session to its end with the same trace and
# recording, which the trace starts only with the game. And a window that
# waits, directly or in a room, ends at once with status 0 when its close
# button is pressed, ESC goes down in it or it is told to stop.
#
#   room_window_test.sh GAME REPLAY RELAY X_WINDOW_TOOL
set -euo pipefail
game=$1
replay=$2
relay=$3
tool=$4

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.err; do [ -f "$log" ] && sed "s|^|$(basename "$log"): |" "$log" >&2; done
  exit 1
}

source "$(dirname "$0")/own_display.sh"
start_own_display 1280x1024
work=$(mktemp -d)
export XDG_DATA_HOME=$work
pids=()
cleanup() {
  ((${#pids[@]})) && kill "${pids[@]}" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/runner_ends.sh"
# The game's window whose caption matches $1, once it shows.
window_named() {
  timeout 15 xdotool search --sync --name "$1" | head -n 1
}

"$relay" --port 0 2>"$work/relay.err" &
pids+=($!)
seconds=10 eventually grep -q 'listening on UDP port' "$work/relay.err" || fail "the relay did not start"
at="127.0.0.1:$(grep -o 'UDP port [0-9]*' "$work/relay.err" | grep -o '[0-9]*$')"

# ---- A room's code in the caption, and a session with the runner ----

"$game" --host --relay "$at" --record "$work/host.rec" --trace "$work/host.trace" 2>"$work/host.err" &
host_pid=$!
pids+=("$host_pid")
window=$(window_named "your friend joins with this code") || fail "no window showing a room's code"
code=$(grep -o '^room: .*' "$work/host.err" | cut -c7-)
[ "$(xdotool getwindowname "$window")" = "Vurorudeva Rov!! [雪合戦] - room $code at $at: your friend joins with this code" ] ||
  fail "the caption '$(xdotool getwindowname "$window")' does not show the room $code"
[ "$("$tool" pixel "$window" 200 200)" = 0,0,0 ] || fail "the game screen is not black while waiting"
[ "$("$tool" pixel "$window" 2 2)" = 212,208,200 ] || fail "the client area is not round the screen"
[ ! -s "$work/host.trace" ] || fail "the trace began before the friend came"

# The runner's Space starts a match for both; its right player walks out
# of the field for a ring-out, and its close ends both games.
cat >"$work/guest.txt" <<'SCRIPT'
3100 down SPACE
3200 up SPACE
12200 down C
16000 up C
20000 close
SCRIPT
# --relay-only: on one machine the two would reach each other directly.
"$replay" --trace "$work/guest.trace" --record "$work/guest.rec" --join "$code" --relay "$at" --relay-only \
  "$work/guest.txt" 2>"$work/guest.err" &
guest_pid=$!
pids+=("$guest_pid")
window_named "online through the relay: you play Player1" >/dev/null || fail "the caption does not say who plays how"
finish guest 0 60
finish host 0 15
grep -q '"ev":"result"' "$work/host.trace" || fail "no round was played"
grep -q '"ev":"exit".*"why":"close"' "$work/host.trace" || fail "the session did not end with the runner's close"
cmp "$work/host.trace" "$work/guest.trace" || fail "the window's and the runner's traces differ"
diff <(grep -v '^#' "$work/host.rec") <(grep -v '^#' "$work/guest.rec") || fail "the recordings differ"
"$replay" --trace "$work/replayed.trace" "$work/host.rec" || fail "the recording does not replay"
cmp "$work/host.trace" "$work/replayed.trace" || fail "the recording replays differently"

# ---- Giving up the wait ----

port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("", 0)); print(s.getsockname()[1])')
# Starts a game waiting as "$@", stops its wait with $stop once its window
# shows $caption, and fails unless it ends with status 0 within a second.
give_up() {
  "$game" "$@" 2>"$work/waiting.err" &
  local waiting_pid=$! started
  pids+=("$waiting_pid")
  window=$(window_named "$caption") || fail "no window saying '$caption'"
  started=$(date +%s%N)
  $stop
  finish waiting 0 5
  (($(date +%s%N) - started < 1000000000)) || fail "'$stop' took more than a second to end the wait"
}
close_button() { "$tool" close "$window"; }
escape() {
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key Escape
}
terminate() { kill -TERM "$waiting_pid"; }
caption="waiting for a friend on port $port" stop=close_button give_up --host "$port"
caption="your friend joins with this code" stop=escape give_up --host --relay "$at"
caption="waiting for a friend on port $port" stop=terminate give_up --host "$port"
echo "a window showed its room's code and played a runner to the same trace; closed, ESC or stopped, waiting windows ended at once"
