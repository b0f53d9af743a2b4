#!/usr/bin/env bash
# What playing ahead of the friend's keys gives a player online, in two real
# windows on an Xvfb of their own whose games reach each other through
# tests/net_fault_relay.py at LATENCY ms each way (75 by default: a round
# trip of 150 ms). In a round both players step left and right by turns:
#
#   from Player1's key to its effect on the host's screen: from the key's
#     millisecond in the host's recording to the first frame after it that
#     moved Player1 in its trace (the game's clock keeps real time, and a
#     frame shows when it is drawn);
#   the corrections each side made, per second of the game, the deepest,
#     and the time they took;
#   the CPU of the host's game over the round.
#
#   bench/online_figures.sh GAME FAULT_RELAY [LATENCY] [ROUND_SECONDS]
set -euo pipefail
game=$1
fault_relay=$2
latency=${3:-75}
round_seconds=${4:-30}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d)
source "$(dirname "$0")/../tests/own_display.sh"
start_own_display 1280x1024
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME=$work

port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("", 0)); print(s.getsockname()[1])')
"$game" --host "$port" --record "$work/host.rec" --trace "$work/host.trace" 2>"$work/host.err" &
host_pid=$!
pids+=("$host_pid")
python3 "$fault_relay" --listen 0 --to "127.0.0.1:$port" --latency "$latency" >"$work/relay.out" &
pids+=($!)
until [ -s "$work/relay.out" ]; do sleep 0.05; done
"$game" --join "127.0.0.1:$(head -n 1 "$work/relay.out" | grep -o '[0-9]*$')" \
  --record "$work/guest.rec" --trace "$work/guest.trace" 2>"$work/guest.err" &
guest_pid=$!
pids+=("$guest_pid")
host_window=$(timeout 15 xdotool search --sync --name 'you play Player1' | head -n 1) || fail "no host window"
guest_window=$(timeout 15 xdotool search --sync --name 'you play the right player' | head -n 1) || fail "no guest window"
xdotool windowmove "$guest_window" 640 0

on() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  shift
  xdotool "$@"
}
# The game's own CPU time so far, in clock ticks (user and system).
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$host_pid/stat"
}

until grep -q '"ev":"title"' "$work/host.trace" 2>/dev/null; do sleep 0.1; done
sleep 5  # the title's stretch
on "$host_window" key space
until grep -q '"ev":"round"' "$work/host.trace" 2>/dev/null; do sleep 0.1; done
sleep 1
before=$(cpu_ticks)
started=$SECONDS
while [ $((SECONDS - started)) -lt "$round_seconds" ]; do
  for key in c x; do
    on "$host_window" keydown "$key"
    sleep 0.3
    xdotool keyup "$key"
    on "$guest_window" keydown "$key"
    sleep 0.3
    xdotool keyup "$key"
  done
done
round_cpu=$(awk -v s="$((SECONDS - started))" -v a="$before" -v b="$(cpu_ticks)" -v hz="$(getconf CLK_TCK)" \
  'BEGIN { printf "%.1f", 100 * (b - a) / hz / s }')
kill -TERM "$host_pid"
for pid in "$host_pid" "$guest_pid"; do
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
done

# Player1's steps: each key-down of C or X, and the first frame after it in
# which Player1 stood elsewhere than in the frame before.
python3 - "$work/host.rec" "$work/host.trace" <<'PYTHON'
import json, sys
keys = [int(line.split()[0]) for line in open(sys.argv[1])
        if line.split()[1:] in (["down", "C"], ["down", "X"])]
frames = [(event["t"], event["p"][0]["x"]) for event in map(json.loads, open(sys.argv[2]))
          if event["ev"] == "frame"]
delays = []
for ms in keys:
    moved = [t for (t, x), (_, before) in zip(frames[1:], frames) if t >= ms and x != before]
    if moved:
        delays.append(moved[0] - ms)
if not delays:
    sys.exit("FAIL: no step of Player1 was seen")
delays.sort()
# A step the rules hold back (a ball being made, a knock-back) shows later:
# the median and the 90th percentile tell the keys' own way to the screen.
print(f"Player1's key to its effect on the host's screen: {len(delays)} steps, "
      f"median {delays[len(delays) // 2]} ms, 90th percentile {delays[int(len(delays) * 0.9)]} ms, "
      f"longest {delays[-1]} ms")
PYTHON
for side in host guest; do
  seconds=$(grep -o '[0-9.]* s online' "$work/$side.err" | grep -o '^[0-9.]*')
  grep -o 'corrections: .*' "$work/$side.err" |
    awk -v side="$side" -v s="$seconds" '{ printf "%s: %s (%.1f a second over %s s)\n", side, $0, $2 / s, s }'
  grep -o 'round trip [0-9]* ms' "$work/$side.err" | sed "s/^/$side: /"
done
echo "host's game: ${round_cpu}% of one core over the round"
cmp -s "$work/host.trace" "$work/guest.trace" || fail "the two windows' traces differ"
echo "the two windows' traces are the same"
