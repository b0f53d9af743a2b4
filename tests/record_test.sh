#!/usr/bin/env bash
# A session in the real window is a script: a match played with real key
# events under Xvfb, recorded with --record and traced with --trace, gives
# the very same trace when the replay runner plays the recording, and when
# the window plays it back with --watch.
#
#   record_test.sh GAME REPLAY X_WINDOW_TOOL
set -euo pipefail
game=$1
replay=$2
tool=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

source "$(dirname "$0")/own_display.sh"
start_own_display 1024x768
work=$(mktemp -d)
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_game() {
  "$game" "$@" &
  game_pid=$!
  window=$(timeout 10 xdotool search --sync --name 'Vurorudeva Rov!!' | head -n 1) || fail "no window"
  xdotool windowfocus "$window" 2>/dev/null || true
}

# Waits for the game to end by itself within $1 seconds; fails otherwise.
wait_for_end() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$game_pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the game did not end within $1 s"
    sleep 0.2
  done
  wait "$game_pid" || fail "the game ended with status $?"
  game_pid=
}

# Waits up to $2 seconds for the trace $1 to have $3 lines matching $4.
wait_in_trace() {
  local deadline=$((SECONDS + $2))
  until [ "$(grep -c "$4" "$1" || true)" -ge "$3" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no $3 lines $4 in the trace within $2 s"
    sleep 0.1
  done
}

# A match between two people: on the title Space; in each round the right
# player walks out of the field (/ held) until the ring-out, and Player1
# makes and throws meanwhile; Space after each result. Then ESC on the
# title says goodbye.
start_game --record "$work/session.txt" --trace "$work/window.trace"
wait_in_trace "$work/window.trace" 10 1 '"ev":"title"'
# Space until the first round shows (9 s after it): a press during the
# title's stretch is forgotten, as the game forgets keys pressed before it
# asks, and a player would press again.
for _ in 1 2 3; do
  xdotool key space
  seconds=15 eventually grep -q '"ev":"round"' "$work/window.trace" && break
done
for round in 1 2 3; do
  wait_in_trace "$work/window.trace" 30 "$round" '"ev":"round"'
  xdotool keydown slash
  for _ in 1 2 3 4; do
    xdotool key --delay 60 z z z z a
  done
  wait_in_trace "$work/window.trace" 30 "$round" '"ev":"result"'
  xdotool keyup slash
  sleep 0.5
  xdotool key space
done
wait_in_trace "$work/window.trace" 30 2 '"ev":"title"'
sleep 0.5
xdotool key Escape
wait_for_end 20

grep -q '"ev":"exit".*"why":"quit"' "$work/window.trace" || fail "the game did not end by quitting"

"$replay" --trace "$work/replay.trace" "$work/session.txt" || fail "the runner failed on the recording"
cmp "$work/window.trace" "$work/replay.trace" || fail "the runner's trace of the recording differs"

# Watching the recording plays the same session again, at its own speed.
start_game --watch "$work/session.txt" --trace "$work/watch.trace"
wait_for_end 120
cmp "$work/window.trace" "$work/watch.trace" || fail "the trace of watching the recording differs"

# ESC stops a playback, as the window's close button does, once it plays.
start_game --watch "$work/session.txt" --trace "$work/stopped.trace"
wait_in_trace "$work/stopped.trace" 10 1 '"ev":"title"'
xdotool key Escape
wait_for_end 5
start_game --watch "$work/session.txt" --trace "$work/closed.trace"
wait_in_trace "$work/closed.trace" 10 1 '"ev":"title"'
"$tool" close "$window"
wait_for_end 5
echo "a recorded match replays and plays back with the window's own trace"
