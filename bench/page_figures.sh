#!/usr/bin/env bash
# The page's figures in headless Chromium (bench/page_figures.js): serves a
# web build's site/ on loopback and measures it.
#
#   bench/page_figures.sh [WEB_BUILD] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=$(cd "${1:-$root/build-web}/site" && pwd)
seconds=${2:-60}
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$port/" >/dev/null && break || sleep 0.1; done
NODE_PATH="$root/tests/web/node_modules" node "$root/bench/page_figures.js" "http://127.0.0.1:$port/" "$seconds"
