#!/usr/bin/env bash
# The browser edition's replay runner (under node) against the desktop's:
# every archived replay and docs/screenshots.txt, the same status,
# trace and shots (tests/replay_comparison.sh).
#
#   tests/web_replay_test.sh DESKTOP_BUILD WEB_BUILD [ARCHIVE]
set -euo pipefail
source "$(dirname "$0")/replay_comparison.sh"
desktop=$(cd "$1" && pwd)
web=$(cd "$2" && pwd)
archive=${3:-}
work=$(mktemp -d /tmp/vuro-web-replay-XXXXXX)
trap 'rm -rf "$work"' EXIT
where="on the web"
other=(node "$web/vurorudeva-replay.js")
compare_runners
