#!/usr/bin/env bash
# The Windows edition where ENet's source cannot be had: windows.sh asked
# for a version of ENet that Debian never made says so, and still builds
# both programs and the zip, without online play; under wine the runner
# asked to host says the build has no online play and ends with status 1.
#
#   windows_offline_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build=$2

fail() {
  echo "FAIL: $*" >&2
  [ -f "$build.log" ] && sed 's|^|windows.sh: |' "$build.log" >&2
  exit 1
}

rm -rf "$build"
VURO_WINDOWS_ENET=0.0.0-0 "$source_dir/windows.sh" --build-only --build-dir "$build" >"$build.log" 2>&1 ||
  fail "windows.sh failed without ENet"
grep -q "no ENet 0.0.0-0 for Windows; the Windows edition is built without online play" "$build.log" ||
  fail "windows.sh did not say it builds without online play"
for file in vurorudeva.exe vurorudeva-replay.exe vurorudeva-1.0.0-windows-x64.zip; do
  [ -s "$build/$file" ] || fail "no $file"
done

source "$(dirname "$0")/wine.sh"
trap stop_wine EXIT
start_wine
echo "5000 end" >"$build/short.txt"
status=0
wine "$build/vurorudeva-replay.exe" --host 0 "$(winepath -w "$build/short.txt")" 2>"$build/host.err" || status=$?
[ "$status" -eq 1 ] || fail "the offline runner asked to host ended with status $status, not 1"
grep -q "this build of the game has no online play" "$build/host.err" || fail "the offline runner did not say why"
echo "PASS: without ENet's source the Windows edition builds without online play, and says so"
