#!/usr/bin/env bash
# The Windows edition's replay runner under wine against the desktop's:
# every archived replay and the README's screenshots, the same status,
# trace and shots (tests/replay_comparison.sh).
#
#   tests/windows_replay_test.sh DESKTOP_BUILD WINDOWS_BUILD [ARCHIVE]
set -euo pipefail
source "$(dirname "$0")/replay_comparison.sh"
source "$(dirname "$0")/wine.sh"
desktop=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
archive=${3:-}
work=$(mktemp -d /tmp/vuro-windows-replay-XXXXXX)
trap 'stop_wine; rm -rf "$work"' EXIT
start_wine
where="under wine"
other=(wine "$windows/vurorudeva-replay.exe")
compare_runners
