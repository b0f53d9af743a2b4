#!/usr/bin/env bash
# The page's memory watching a ten-minute recording (bench/page_memory.js):
# serves a copy of a web build's site/ with the recording beside it.
#
#   bench/page_memory.sh [WEB_BUILD]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=$(cd "${1:-$root/build-web}/site" && pwd)
work=$(mktemp -d /tmp/vuro-page-memory-XXXXXX)
server=""
trap '[ -z "$server" ] || kill $server 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$site"/* "$work/"
# A match against Player2 and ten minutes of the game.
printf '3100 down SPACE\n3200 up SPACE\n600000 end\n' >"$work/recording.txt"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/" >/dev/null && break || sleep 0.1; done
NODE_PATH="$root/tests/web/node_modules" node "$root/bench/page_memory.js" \
  "http://127.0.0.1:$port/?watch=recording.txt" 130
