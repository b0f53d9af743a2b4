#!/usr/bin/env bash
# A normal start of the real game is quiet: up to the title and through the
# farewell it prints nothing on standard output, and on standard error at
# most the one line saying it plays without sound (none when a sound device
# opens). Runs on the machine's own sound, whatever it is: no SDL_AUDIODRIVER.
#
#   quiet_start_test.sh GAME WORK_FOLDER
set -euo pipefail
game=$1
work=$2
mkdir -p "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

source "$(dirname "$0")/own_display.sh"
start_own_display 1024x768
unset SDL_AUDIODRIVER
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

"$game" >"$work/stdout" 2>"$work/stderr" &
game_pid=$!
window=$(timeout 10 xdotool search --sync --name 'Vurorudeva Rov!!' | head -n 1) || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
scale=$((WIDTH / 532))

# The title is up once its menu panel (grey at game pixel 172, 226) shows;
# the game screen lies 10 window pixels in at scale 1.
menu_pixel() {
  import -window root -crop 1x1+$((X + (10 + 172) * scale))+$((Y + (10 + 226) * scale)) \
    -format "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]" info:
}
deadline=$((SECONDS + 15))
until [ "$(menu_pixel)" = "192,192,192" ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the title did not come up"
  sleep 0.2
done

# ESC on the title: the farewell, then the game ends by itself.
xdotool windowfocus "$window" 2>/dev/null || true
xdotool key Escape
for _ in $(seq 50); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not end after the farewell"
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || fail "exit status $status"

[ -s "$work/stdout" ] && fail "standard output is not empty: $(head -c 500 "$work/stdout")"
lines=$(wc -l <"$work/stderr")
if [ -s "$work/stderr" ]; then
  [ "$lines" -eq 1 ] && grep -qx 'vurorudeva: playing without sound (.*)' "$work/stderr" ||
    fail "standard error is not the one line about sound: $(head -c 2000 "$work/stderr")"
  echo "PASS: a quiet start without sound: $(cat "$work/stderr")"
else
  echo "PASS: a quiet start with sound"
fi
