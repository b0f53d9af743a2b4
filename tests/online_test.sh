#!/usr/bin/env bash
# Two games playing one match online, as two replay runners on this machine:
# the host's script holds Player1's keys, the guest's the right player's
# (typed on Player1's keys, as a friend at another keyboard would). Both
# sessions must give the very same trace and recording, directly and through
# a bad network; two games gone apart stop with a clear message; a friend
# vanishing mid-round ends the other's session; a third game is turned away.
#
# The same through a relay's room (vurorudeva-relay on loopback): a wrong
# code and a third joiner are told why. And any input delay plays. A whole
# match through a spoiled network is played ahead and corrected alike on
# both sides.
#
#   online_test.sh REPLAY FAULT_RELAY ROOM_RELAY
set -euo pipefail
replay=$1
relay=$2
room_relay=$3
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.err; do [ -f "$log" ] && sed "s|^|$(basename "$log"): |" "$log" >&2; done
  exit 1
}

# The match: the right player walks out of the field for a ring-out while
# Player1 makes and throws; Player1's side closes the game at last.
cp "$(dirname "$0")/scripts/online_host.txt" "$work/host.txt"
cp "$(dirname "$0")/scripts/online_guest.txt" "$work/guest.txt"

# Starts a runner in the background: NAME then its options.
start() {
  local name=$1
  shift
  "$replay" --trace "$work/$name.trace" --record "$work/$name.rec" "$@" 2>"$work/$name.err" &
  pids+=($!)
  eval "${name}_pid=$!"
}

# The port the host waits on, from what it says.
port_of_host() {
  local deadline=$((SECONDS + 10)) port=
  until port=$(grep -o 'on port [0-9]*' "$work/$1.err" 2>/dev/null | grep -o '[0-9]*$'); do
    [ "$SECONDS" -lt "$deadline" ] || fail "the host did not say its port"
    sleep 0.05
  done
  echo "$port"
}

source "$(dirname "$0")/runner_ends.sh"

same_session() {
  cmp "$work/host.trace" "$work/guest.trace" || fail "$1: the two traces differ"
  diff <(grep -v '^#' "$work/host.rec") <(grep -v '^#' "$work/guest.rec") || fail "$1: the recordings differ"
  "$replay" --trace "$work/replayed.trace" "$work/host.rec" || fail "$1: the recording does not replay"
  cmp "$work/host.trace" "$work/replayed.trace" || fail "$1: the recording replays differently"
}

# On this machine, directly.
start host --host 0 "$work/host.txt"
start guest --join "127.0.0.1:$(port_of_host host)" "$work/guest.txt"
finish guest 0 120
finish host 0 10
grep -q '"ev":"result"' "$work/host.trace" || fail "no round was played"
grep -q '"ev":"exit".*"why":"close"' "$work/host.trace" || fail "the session did not end with the close"
same_session "directly"
grep -q "the online session ended: your friend closed the game" "$work/guest.err" || fail "the guest was not told"
grep -q "the online session ended: the game was closed" "$work/host.err" || fail "the host was not told"

# Through a network with 100 +- 30 ms of latency that loses, doubles,
# reorders and garbles datagrams; and a third game turned away meanwhile.
start host --host 0 "$work/host.txt"
python3 "$relay" --listen 0 --to "127.0.0.1:$(port_of_host host)" --latency 100 --jitter 30 --loss 0.05 \
  --duplicate 0.05 --reorder 0.05 --garbage 0.05 --seed 7 >"$work/relay.out" &
relay_pid=$!
pids+=("$relay_pid")
until [ -s "$work/relay.out" ]; do sleep 0.05; done
start guest --join "127.0.0.1:$(head -n 1 "$work/relay.out" | grep -o '[0-9]*$')" "$work/guest.txt"
until grep -q "playing online" "$work/host.err" 2>/dev/null; do sleep 0.05; done
start third --join "127.0.0.1:$(port_of_host host)" "$work/guest.txt"
finish third 1 15
grep -q "already has two players" "$work/third.err" || fail "the third game was not told why"
finish guest 0 180
finish host 0 20
kill "$relay_pid" 2>/dev/null || true
same_session "through a bad network"

# A whole match at 75 ms each way, jittery, lossy, doubling and reordering,
# each game playing ahead of the other's keys and correcting: a round
# against the computer paused and left with ESC in the pause, then against
# each other a ring-out, both walking out and an occupation, and ESC on the
# title. Both keep the same session, and each corrected what its friend's
# late keys changed.
cat >"$work/host-match.txt" <<'SCRIPT'
3100 tap RIGHT
6000 down SPACE
6100 up SPACE
15050 tap Z
15150 tap Z
15250 tap Z
15350 tap Z
15450 tap A
15500 down D
15900 up D
16000 tap SPACE
16300 tap ESC
19600 tap LEFT
20000 down SPACE
20100 up SPACE
33700 down X
34100 down SPACE
34200 up SPACE
47300 up X
47700 down C
48100 down SPACE
48200 up SPACE
59300 up C
60100 down SPACE
60200 up SPACE
64000 tap ESC
70000 end
SCRIPT
cat >"$work/guest-match.txt" <<'SCRIPT'
20500 down C
33600 up C
33700 down C
47300 up C
47700 down C
59300 up C
999999 end
SCRIPT
start host --host 0 "$work/host-match.txt"
rm -f "$work/relay.out"  # no port of an earlier relay to be read
python3 "$relay" --listen 0 --to "127.0.0.1:$(port_of_host host)" --latency 75 --jitter 20 --loss 0.05 \
  --duplicate 0.05 --reorder 0.05 --seed 3 >"$work/relay.out" &
relay_pid=$!
pids+=("$relay_pid")
until [ -s "$work/relay.out" ]; do sleep 0.05; done
start guest --join "127.0.0.1:$(head -n 1 "$work/relay.out" | grep -o '[0-9]*$')" "$work/guest-match.txt"
finish guest 0 180
finish host 0 20
kill "$relay_pid" 2>/dev/null || true
same_session "a match played ahead at 75 ms each way"
for result in '"round_result":10' '"round_result":2' '"round_result":4' '"round_result":1,"winner":0,"wins":\[3,0\]'; do
  grep -q "\"ev\":\"result\".*$result" "$work/host.trace" || fail "no result $result in the match played ahead"
done
grep -q '"ev":"exit".*"why":"quit"' "$work/host.trace" || fail "the match played ahead did not end with ESC"
grep -q "corrections: [1-9]" "$work/guest.err" || fail "the guest corrected nothing of its friend's late keys"
grep -q "corrections: [1-9]" "$work/host.err" || fail "the host corrected nothing of its friend's late keys"

# Two games gone apart: the guest's hash is wrong from its fifth second.
start host --host 0 "$work/host.txt"
start guest --join "127.0.0.1:$(port_of_host host)" --plant-fault 5000 "$work/guest.txt"
finish guest 1 60
finish host 1 60
for side in host guest; do
  grep -q "went \(apart\|out of step\)" "$work/$side.err" || fail "$side: no word of the games gone apart"
  [ -s "$work/$side.rec" ] || fail "$side: the session was not kept"
done

# The friend vanishes mid-round: the host's session ends within the five
# seconds of silence and a little, and what it kept replays as it played.
# The host's script ends the session only after ten minutes of the game,
# lest the runners play it out before the friend is killed.
grep -v close "$work/host.txt" >"$work/host-open.txt"
echo "600000 end" >>"$work/host-open.txt"
start host --host 0 "$work/host-open.txt"
start guest --join "127.0.0.1:$(port_of_host host)" "$work/guest.txt"
until grep -q '"ev":"round"' "$work/host.trace" 2>/dev/null; do sleep 0.05; done
kill -9 "$guest_pid"
wait "$guest_pid" 2>/dev/null || true
started=$SECONDS
finish host 0 15
[ $((SECONDS - started)) -ge 4 ] || fail "the host gave up on its friend before the silence"
grep -q "nothing heard from your friend" "$work/host.err" || fail "the host was not told"
"$replay" --trace "$work/replayed.trace" "$work/host.rec" || fail "the vanished session does not replay"
cmp "$work/host.trace" "$work/replayed.trace" || fail "the vanished session replays differently"
# A game that cannot start says so before it waits for a friend.
status=0
"$replay" --data "$work/no-data" --host 0 "$work/host.txt" 2>"$work/nodata.err" || status=$?
[ "$status" -eq 1 ] || fail "a game without its data ended with status $status, not 1"
grep -q "cannot load the sprite sheet" "$work/nodata.err" || fail "the missing data was not told"
! grep -q "waiting for a friend" "$work/nodata.err" || fail "a game without its data waited for a friend"

# A short delay, less than one send interval, plays on both sides.
echo "3000 end" >"$work/short.txt"
start host --host 0 --delay 20 "$work/short.txt"
start guest --join "127.0.0.1:$(port_of_host host)" "$work/short.txt"
finish guest 0 20
finish host 0 20
grep -q "keys put off by 20 ms" "$work/guest.err" || fail "the delay of 20 ms was not taken"

# Through a relay's room, found by its code.
"$room_relay" --port 0 2>"$work/rooms.err" &
pids+=($!)
rooms_pid=$!
until grep -q 'listening on UDP port' "$work/rooms.err" 2>/dev/null; do sleep 0.05; done
at="127.0.0.1:$(grep -o 'UDP port [0-9]*' "$work/rooms.err" | grep -o '[0-9]*$')"
start wrong --join "ABCD-EFGH-JK" --relay "$at" "$work/guest.txt"
finish wrong 1 10
grep -q "no such room" "$work/wrong.err" || fail "a wrong code was not told so"
rm -f "$work/host.err"  # no code of an earlier room to be read
start host --host --relay "$at" "$work/host.txt"
until code=$(grep -o '^room: .*' "$work/host.err" 2>/dev/null | cut -c7-); do sleep 0.05; done
# Typed in lower case; the relay keeps both addresses to itself.
start guest --join "$(echo "$code" | tr 'A-Z' 'a-z')" --relay "$at" --relay-only "$work/guest.txt"
until grep -q "paired" "$work/rooms.err"; do sleep 0.05; done
start third --join "$code" --relay "$at" "$work/guest.txt"
finish third 1 15
grep -q "that room already has two players" "$work/third.err" || fail "the third joiner was not told why"
finish guest 0 120
finish host 0 20
same_session "through a relay's room"
grep -q "through the relay" "$work/guest.err" || fail "the guest was not told the session's path"
start late --join "$code" --relay "$at" "$work/guest.txt"
finish late 1 10
grep -q "no such room" "$work/late.err" || fail "a closed room's code was not refused"
! grep -q '127\.0\.0\.1' "$work/rooms.err" || fail "the relay's log names addresses"

# Told each other's address by the relay, two games on one machine reach each other directly.
rm -f "$work/host.err"  # no code of an earlier room to be read
start host --host --relay "$at" "$work/host.txt"
until code=$(grep -o '^room: .*' "$work/host.err" 2>/dev/null | cut -c7-); do sleep 0.05; done
start guest --join "$code" --relay "$at" "$work/guest.txt"
finish guest 0 120
finish host 0 20
same_session "directly after a relay's room"
grep -q "directly" "$work/guest.err" || fail "the games did not reach each other directly"
echo "online sessions agree, directly, through a bad network and through a relay's room; faults end them cleanly"
