#!/usr/bin/env bash
# The page playing a friend through a relay's room: vurorudeva-relay on
# loopback serves the browser edition's folder and its rooms, headless
# Chromium plays the page and the desktop's replay runner the friend
# (tests/web/online_test.js), each way round, to the same trace and
# recording; and the page tells why there is no game when there is none.
# ./setup.sh --web-test installs what it needs.
#
#   tests/web_online_test.sh DESKTOP_BUILD WEB_BUILD
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
desktop=$(cd "$1" && pwd)
web=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/vuro-web-online-XXXXXX)
relay=""
cleanup() {
  if [ -n "$relay" ]; then
    kill "$relay" 2>/dev/null || true
    wait "$relay" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The relay on a port the system picks, serving the page's folder.
"$desktop/vurorudeva-relay" --port 0 --web "$web/site" 2>"$work/relay.err" &
relay=$!
for _ in $(seq 100); do
  port=$(grep -o 'TCP port [0-9]*' "$work/relay.err" | grep -o '[0-9]*$' || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "FAILED: the relay did not start" && cat "$work/relay.err" && exit 1; }

status=0
NODE_PATH=$root/tests/web/node_modules node "$root/tests/web/online_test.js" "http://127.0.0.1:$port/" \
  "127.0.0.1:$port" "$desktop/vurorudeva-replay" "$desktop" "$work" || status=$?
[ "$status" -eq 0 ] || sed 's/^/relay: /' "$work/relay.err"
exit "$status"
