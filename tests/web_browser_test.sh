#!/usr/bin/env bash
# The browser edition in a real browser: headless Chromium (Debian's) loads
# the page from a local server serving the web build's site/ folder, which
# must hold the page's files and nothing else. Then one of:
#
# play (tests/web/browser_test.js): driven with real keys, the title after
#   its stretch and the pause panel must be the desktop runner's shots of the
#   same moments, pixel for pixel, a ball that hits must play the hit's sound
#   file, and the session saved from the page must replay on the desktop to
#   the page's own trace;
# screens (tests/web/screens_test.js): the picture's size and sharpness, the
#   controls and the touch buttons on a monitor, a laptop, a phone, a tablet;
# touch (tests/web/touch_test.js): a match against the computer played with
#   several fingers on a phone's touch buttons, its recording and trace.
#
# ./setup.sh --web-test installs what it needs.
#
#   tests/web_browser_test.sh DESKTOP_BUILD WEB_BUILD [play|screens|touch]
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

site_files=$(cd "$web/site" && find . -mindepth 1 -printf '%P ' | tr ' ' '\n' | sort | xargs)
[ "$site_files" = "host.js index.html vurorudeva.js vurorudeva.wasm" ] ||
  { echo "FAILED: site/ holds more or less than the page's files: $site_files" && exit 1; }
echo "ok: site/ holds the page's files and nothing else"

# The desktop's shots of the same moments, as raw RGB.
cp "$root/docs/screenshots.txt" "$work/screenshots.txt"
"$desktop/vurorudeva-replay" --data "$desktop" "$work/screenshots.txt"
for shot in title pause; do convert "$work/$shot.png" -depth 8 "rgb:$work/$shot.rgb"; done
mkdir "$work/english"
"$desktop/vurorudeva-replay" --data "$desktop" --language en --shots "$work/english" "$work/screenshots.txt"
convert "$work/english/title.png" -depth 8 "rgb:$work/english-title.rgb"

# The page from a server of its own, on a port the system picks.
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$web/site" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/server.log" | head -1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "FAILED: the page's server did not start" && cat "$work/server.log" && exit 1; }

export NODE_PATH=$root/tests/web/node_modules
page="http://127.0.0.1:$port/"
case ${3:-play} in
play)
  node "$root/tests/web/browser_test.js" "$page" "$work/title.rgb" "$work/pause.rgb" "$root/data/tundra_hit.wav" \
    "$desktop/vurorudeva-replay" "$desktop" "$work/english-title.rgb"
  ;;
screens) node "$root/tests/web/screens_test.js" "$page" "$work/title.rgb" ;;
touch) node "$root/tests/web/touch_test.js" "$page" "$desktop/vurorudeva-replay" "$desktop" ;;
*) echo "web_browser_test.sh: no test named $3" >&2 && exit 2 ;;
esac
