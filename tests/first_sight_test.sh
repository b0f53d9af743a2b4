#!/usr/bin/env bash
# What a player started from the desktop's menu sees first, on a 1024 x 768
# display with no window manager:
# - a scale the display cannot hold (3; 2 needs 1064 x 888) opens at the
#   largest that fits, 1, and says so once on standard error and in the caption;
# - a settings file with a line the game cannot use says so in the caption
#   too, as there may be no standard error to read;
# - a sprite sheet that cannot be read: the message box is centred on the
#   display, and SIGTERM ends the program and takes the box with it.
#
#   first_sight_test.sh GAME WORK_FOLDER
set -euo pipefail
game=$1
mkdir -p "$2"
work=$(cd "$2" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

source "$(dirname "$0")/own_display.sh"
start_own_display 1024x768
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

settings="$XDG_CONFIG_HOME/vurorudeva/settings.ini"
mkdir -p "$(dirname "$settings")"

# Starts GAME with the settings SETTINGS_TEXT, its standard error in
# $work/errors-NAME, and finds its window.
#   start_game NAME SETTINGS_TEXT
start_game() {
  printf "$2" >"$settings"
  "$game" 2>"$work/errors-$1" &
  game_pid=$!
  window=$(timeout 10 xdotool search --sync --name 'Vurorudeva Rov!!' | head -n 1) || fail "$1: no window"
}
stop_game() {
  kill "$game_pid"
  wait "$game_pid" || true
  game_pid=
}
caption() {
  xdotool getwindowname "$window"
}
caption_says() {
  [[ "$(caption)" == *"$1"* ]]
}

shrunk="scale 3 does not fit this display: the window shows at 1"
start_game too-large '[display]\nscale = 3\n'
eventually geometry_is 532x444+246+162 || fail "scale 3 opened $(geometry), not 532x444 centred"
caption_says " - $shrunk" || fail "the caption is '$(caption)'"
stop_game
[ "$(cat "$work/errors-too-large")" = "vurorudeva: $shrunk" ] ||
  fail "standard error said: $(cat "$work/errors-too-large")"

start_game bad-line '[display]\nscale = 1\n[keys]\np1_jump = Q\np2_hop = W\n'
problem="settings.ini:4: unknown setting 'p1_jump' in [keys]; ignored (and 1 more on standard error)"
caption_says "$problem" || fail "the caption is '$(caption)', without the settings' problem"
[[ "$(caption)" != *"does not fit"* ]] || fail "scale 1 was said not to fit"
stop_game
[ "$(grep -c "unknown setting" "$work/errors-bad-line")" = 2 ] ||
  fail "standard error said: $(cat "$work/errors-bad-line")"

# The game as installed beside a sprite sheet that is no picture.
mkdir -p "$work/broken"
cp "$game" "$work/broken/vurorudeva"
echo "no picture" >"$work/broken/tundra.bmp"
: >"$settings"
"$work/broken/vurorudeva" 2>"$work/errors-broken" &
game_pid=$!
box_geometry() {
  xwininfo -root -tree | awk '/"Vurorudeva Rov!!/ && !/"vurorudeva"/ {print $(NF - 1); exit}'
}
box_shown() {
  [ -n "$(box_geometry)" ]
}
box_gone() {
  [ -z "$(box_geometry)" ]
}
seconds=10 eventually box_shown || fail "no message box: $(cat "$work/errors-broken")"
box=$(box_geometry)
[[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "the box is at '$box'"
centre=$((BASH_REMATCH[3] + BASH_REMATCH[1] / 2))
((centre >= 511 && centre <= 513)) || fail "the box $box is not centred on the display (its middle at $centre)"
((BASH_REMATCH[4] + BASH_REMATCH[2] <= 768)) || fail "the box $box leaves the display"
kill -TERM "$game_pid"
status=0
timeout 3 tail --pid="$game_pid" -f /dev/null || fail "SIGTERM did not end the program"
wait "$game_pid" || status=$?
game_pid=
[ "$status" = $((128 + 15)) ] || fail "the program ended with status $status, not by SIGTERM"
seconds=3 eventually box_gone || fail "the box stayed on the display"
grep -q "^vurorudeva: cannot load the sprite sheet $work/broken/tundra.bmp: " "$work/errors-broken" ||
  fail "standard error said: $(cat "$work/errors-broken")"
echo "PASS: the largest scale that fits, the settings' problem in the caption, a centred box that SIGTERM ends"
