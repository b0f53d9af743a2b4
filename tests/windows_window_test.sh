#!/usr/bin/env bash
# The Windows edition's game under wine, in a real window on an Xvfb of its
# own, played with real key events: its title the very picture the Windows
# replay runner shoots, a round, the pause and ESC back to the title, and
# the game ending with status 0 both on ESC at the title and on a close
# request (WM_DELETE_WINDOW, as a window manager's close button sends);
# F11 going full screen and back, each saved in %APPDATA%\vurorudeva.
#
#   windows_window_test.sh WINDOWS_BUILD X_WINDOW_TOOL SHOT_FOLDER
set -euo pipefail
windows=$(cd "$1" && pwd)
tool=$2
shots=$3
rm -rf "$shots" && mkdir -p "$shots/runner"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

source "$(dirname "$0")/own_display.sh"
source "$(dirname "$0")/wine.sh"
start_own_display 1024x768
game_pid=
settings=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$settings" ] && rm -rf "$(dirname "$settings")"
  stop_wine
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
start_wine
# The game's settings file in wine's %APPDATA%, which starts afresh.
settings=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' | tr -d '\r')")/vurorudeva/settings.ini
rm -rf "$(dirname "$settings")"

# The title as the runner shoots it, once its stretch is over.
printf '3090 shot title.png\n' >"$shots/title.txt"
wine "$windows/vurorudeva-replay.exe" --shots "$shots/runner" "$shots/title.txt" >/dev/null ||
  fail "the runner could not shoot the title"

# start_game: the game in its window; sets game_pid, window and the game
# screen's place (X, Y) and scale.
start_game() {
  wine "$windows/vurorudeva.exe" &
  game_pid=$!
  window=$(timeout 20 xdotool search --sync --name 'Vurorudeva Rov!!' | head -n 1) || fail "no window"
  eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y, WIDTH, HEIGHT
  # The client area is 532 x 444 pixels at a whole-number scale; wine's
  # window is the client area alone.
  scale=$((WIDTH / 532))
  [ "$scale" -ge 1 ] && [ "$HEIGHT" -eq $((444 * scale)) ] || fail "window is ${WIDTH}x${HEIGHT}"
  xdotool windowfocus "$window" 2>/dev/null || true
}

# A shot of the game screen alone, at the game's own pixels.
shot() {
  import -window root "$shots/root.png"
  convert "$shots/root.png" -crop $((512 * scale))x$((424 * scale))+$((X + 10 * scale))+$((Y + 10 * scale)) \
    +repage -sample 512x424 "$shots/$1.png"
}
same_picture() {
  cmp -s <(convert "$1" -depth 8 rgb:-) <(convert "$2" -depth 8 rgb:-)
}
pixel() {
  convert "$shots/$1.png" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}
# Waits (up to $2 seconds) until shot $1 has pixel ($3, $4) of colour $5.
wait_for() {
  local deadline=$((SECONDS + $2))
  until shot "$1" && [ "$(pixel "$1" "$3" "$4")" = "$5" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$1: pixel ($3, $4) is $(pixel "$1" "$3" "$4"), not $5"
    sleep 0.2
  done
}
wait_for_title() {
  local deadline=$((SECONDS + 20))
  until shot "$1" && same_picture "$shots/$1.png" "$shots/runner/title.png"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$1 is not the runner's title (see $shots)"
    sleep 0.2
  done
}
press() {
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
}
# Waits for the game to end by itself, and checks its status.
ended_well() {
  local status=0
  timeout 10 tail --pid="$game_pid" -f /dev/null || fail "the game did not end $1"
  wait "$game_pid" || status=$?
  game_pid=
  [ "$status" -eq 0 ] || fail "exit status $status $1"
}

grey=192,192,192 blue=0,0,255

start_game
wait_for_title title
press space
wait_for round 20 96 355 "$blue"
press space
wait_for pause 5 180 240 "$grey"
xdotool key Escape
wait_for_title title2
xdotool key Escape
ended_well "after the farewell"

start_game
wait_for_title title3
saved_mode_is() {
  grep -qx "mode = $1" "$settings" 2>/dev/null
}
xdotool key F11
seconds=5 eventually saved_mode_is "full screen" || fail "full screen was not saved in $settings"
xdotool key F11
seconds=5 eventually saved_mode_is window || fail "the window was not saved in $settings"
"$tool" close "$window" || fail "the window was gone before the close request"
ended_well "on the close request"
echo "PASS: the runner's title, a round, the pause, F11 saved, and status 0 on ESC and on a close request under wine"
