#!/usr/bin/env bash
# Two friends at home, each behind a router that does NAT, play through a
# relay's room on the internet between them: network namespaces for the two
# homes, their two routers (iptables MASQUERADE) and the public network with
# the relay. With routers that keep a connection's port, the games reach
# each other directly; with routers that pick a random port for each
# connection (--random-fully), the relay carries the session. Either way
# both sides give the very same trace and recording.
#
#   nat_test.sh REPLAY RELAY       (as root: it makes namespaces and links)
set -euo pipefail
replay=$1
relay=$2
if [ "$(id -u)" -ne 0 ] || ! command -v iptables >/dev/null; then
  echo "skipped: network namespaces and iptables need root and the iptables package"
  exit 77
fi
tag=vr$$
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  for ns in pub ra rb ha hb; do ip netns del "$tag-$ns" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.err; do [ -f "$log" ] && sed "s|^|$(basename "$log"): |" "$log" >&2; done
  exit 1
}

in_ns() { ip netns exec "$tag-$1" "${@:2}"; }

# A link between two namespaces: NS1 IF1 ADDRESS1 NS2 IF2 ADDRESS2.
link() {
  ip link add "$2" netns "$tag-$1" type veth peer name "$5" netns "$tag-$4"
  in_ns "$1" ip addr add "$3" dev "$2"
  in_ns "$4" ip addr add "$6" dev "$5"
  in_ns "$1" ip link set "$2" up
  in_ns "$4" ip link set "$5" up
}

# The internet: the relay's machine joins the two routers' networks.
# Home A (10.1.0.2) is behind router A (203.0.113.2), home B (10.2.0.2)
# behind router B (198.51.100.2).
make_networks() {
  for ns in pub ra rb ha hb; do
    ip netns add "$tag-$ns"
    in_ns "$ns" ip link set lo up
  done
  link pub pa 203.0.113.1/24 ra wan 203.0.113.2/24
  link pub pb 198.51.100.1/24 rb wan 198.51.100.2/24
  link ra lan 10.1.0.1/24 ha eth 10.1.0.2/24
  link rb lan 10.2.0.1/24 hb eth 10.2.0.2/24
  in_ns ha ip route add default via 10.1.0.1
  in_ns hb ip route add default via 10.2.0.1
  in_ns ra ip route add default via 203.0.113.1
  in_ns rb ip route add default via 198.51.100.1
  for ns in pub ra rb; do in_ns "$ns" sysctl -qw net.ipv4.ip_forward=1; done
}

# Each router's NAT: "keep" keeps a connection's port, "random" picks one.
set_nat() {
  for router in ra rb; do
    in_ns "$router" iptables -t nat -F POSTROUTING
    if [ "$1" = random ]; then
      in_ns "$router" iptables -t nat -A POSTROUTING -o wan -j MASQUERADE --random-fully
    else
      in_ns "$router" iptables -t nat -A POSTROUTING -o wan -j MASQUERADE
    fi
  done
}

cat >"$work/host.txt" <<'SCRIPT'
3100 down SPACE
3200 up SPACE
12300 tap Z
12400 tap Z
12500 tap Z
12600 tap Z
12700 tap A
20000 close
SCRIPT
cat >"$work/guest.txt" <<'SCRIPT'
12200 down C
16000 up C
999999 end
SCRIPT

# NAT, then the path the session must take: "directly" or "through the relay".
play_through_rooms() {
  set_nat "$1"
  rm -f "$work"/*.err "$work"/*.trace "$work"/*.rec
  ip netns exec "$tag-ha" "$replay" --trace "$work/host.trace" --record "$work/host.rec" --host \
    --relay 203.0.113.1 "$work/host.txt" 2>"$work/host.err" &
  local host_pid=$!
  pids+=("$host_pid")
  local deadline=$((SECONDS + 10)) code=
  until code=$(grep -o '^room: .*' "$work/host.err" 2>/dev/null | cut -c7-); do
    [ "$SECONDS" -lt "$deadline" ] || fail "$1: no room was opened"
    sleep 0.05
  done
  timeout 120 ip netns exec "$tag-hb" "$replay" --trace "$work/guest.trace" --record "$work/guest.rec" \
    --join "$code" --relay 198.51.100.1 "$work/guest.txt" 2>"$work/guest.err" || fail "$1: the guest failed"
  timeout 30 tail --pid="$host_pid" -f /dev/null || fail "$1: the host did not end"
  wait "$host_pid" || fail "$1: the host failed"
  grep -q "playing online: .*$2" "$work/guest.err" || fail "$1: the session did not go $2"
  grep -q "playing online: .*$2" "$work/host.err" || fail "$1: the host's session did not go $2"
  cmp "$work/host.trace" "$work/guest.trace" || fail "$1: the two traces differ"
  diff <(grep -v '^#' "$work/host.rec") <(grep -v '^#' "$work/guest.rec") || fail "$1: the recordings differ"
  grep -q '"ev":"result"' "$work/host.trace" || fail "$1: no round was played"
  "$replay" --trace "$work/replayed.trace" "$work/host.rec" || fail "$1: the recording does not replay"
  cmp "$work/host.trace" "$work/replayed.trace" || fail "$1: the recording replays differently"
}

make_networks
ip netns exec "$tag-pub" "$relay" 2>"$work/relay.err" &  # ip execs the relay: its process is $!
pids+=($!)
until grep -q 'listening' "$work/relay.err" 2>/dev/null; do sleep 0.05; done
play_through_rooms keep directly
play_through_rooms random "through the relay"
echo "behind two NAT routers: directly where the routers keep ports, through the relay where they do not"
