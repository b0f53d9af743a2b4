#!/usr/bin/env bash
# The browser edition in a real browser: headless Chromium (Debian's) loads
# the page from a local server and is driven with real keys by
# tests/web/browser_test.js; the title after its stretch and the pause panel
# must be the desktop runner's shots of the same moments, pixel for pixel,
# a ball that hits must play the hit's sound file, and the session saved
# from the page must replay on the desktop to the page's own trace.
# ./setup.sh --web-test installs what it needs.
#
#   tests/web_browser_test.sh DESKTOP_BUILD WEB_BUILD
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
desktop=$(cd "$1" && pwd)
web=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/vuro-web-browser-XXXXXX)
server=""
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The desktop's shots of the same moments, as raw RGB.
cp "$root/docs/screenshots.txt" "$work/screenshots.txt"
"$desktop/vurorudeva-replay" --data "$desktop" "$work/screenshots.txt"
for shot in title pause; do convert "$work/$shot.png" -depth 8 "rgb:$work/$shot.rgb"; done
mkdir "$work/english"
"$desktop/vurorudeva-replay" --data "$desktop" --language en --shots "$work/english" "$work/screenshots.txt"
convert "$work/english/title.png" -depth 8 "rgb:$work/english-title.rgb"

# The page from a server of its own, on a port the system picks.
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$web" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/server.log" | head -1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "FAILED: the page's server did not start" && cat "$work/server.log" && exit 1; }

NODE_PATH=$root/tests/web/node_modules node "$root/tests/web/browser_test.js" "http://127.0.0.1:$port/" \
  "$work/title.rgb" "$work/pause.rgb" "$root/data/tundra_hit.wav" "$desktop/vurorudeva-replay" "$desktop" \
  "$work/english-title.rgb"
