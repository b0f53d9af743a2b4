#!/usr/bin/env bash
# The player's settings in the real window under Xvfb: a settings file that
# moves Space to B and Player1's make key to Q is obeyed (Space no longer
# starts the match, B does; Z no longer makes a snowball, Q does); the file
# is left as it is at a start; F11 writes full screen into it at once, and
# the next start opens in full screen, the window covering the display.
#
#   settings_window_test.sh GAME WORK_FOLDER
set -euo pipefail
game=$1
mkdir -p "$2"
work=$(cd "$2" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

display_size=1024x768
source "$(dirname "$0")/own_display.sh"
start_own_display "$display_size"
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

export XDG_CONFIG_HOME="$work/config"
settings="$XDG_CONFIG_HOME/vurorudeva/settings.ini"
rm -rf "$XDG_CONFIG_HOME"
mkdir -p "$(dirname "$settings")"
cat >"$settings" <<'EOF'
# Moved keys
[keys]
start_pause = B
p1_make = Q
EOF
cp "$settings" "$work/as-written.ini"

# Starts the game, its standard error in $work/errors-$1, and finds its window.
start_game() {
  "$game" 2>"$work/errors-$1" &
  game_pid=$!
  window=$(timeout 10 xdotool search --sync --name 'Vurorudeva Rov!!' | head -n 1) || fail "no window"
  xdotool windowfocus "$window" 2>/dev/null || true
}
stop_game() {
  kill "$game_pid"
  wait "$game_pid" || true
  game_pid=
}
# The game screen alone, at the game's own pixels, from the window at 1x.
shot() {
  eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y
  import -window root "$work/root.png"
  convert "$work/root.png" -crop 512x424+$((X + 10))+$((Y + 10)) +repage "$work/$1.png"
}
pixel() {
  convert "$work/$1.png" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}
shows() {
  shot "$1"
  [ "$(pixel "$1" "$2" "$3")" = "$4" ]
}
wait_for() {
  local deadline=$((SECONDS + $2))
  until shows "$1" "$3" "$4" "$5"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$1: pixel ($3, $4) is $(pixel "$1" "$3" "$4"), not $5"
    sleep 0.2
  done
}
press() {
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
  sleep 0.1
}
has_line() {
  grep -qx "$1" "$settings"
}

grey=192,192,192 white=255,255,255 black=0,0,0 blue=0,0,255

start_game first
windowed=$(geometry)
[[ "$windowed" = 532x444+* ]] || fail "the window is $windowed, not 532x444"
wait_for title 15 172 226 "$grey"

# Space is no longer the game's Space; B is.
press space
sleep 1.5
shot title-after-space
[ "$(compare -metric AE "$work/title.png" "$work/title-after-space.png" null: 2>&1)" = 0 ] ||
  fail "Space still starts the match"
press b
wait_for round 20 96 355 "$blue"

# Four presses of Z make nothing now; four of Q put a snowball in Player1's
# hand, white in the first place of the stock under P1.
for _ in 1 2 3 4; do press z; done
sleep 0.5
shows after-z 76 192 "$black" || fail "Z still makes snowballs"
for _ in 1 2 3 4; do press q; done
wait_for after-q 3 76 192 "$white"

# A start writes nothing; F11 writes the whole file at once, the moved
# keys kept and full screen remembered.
cmp -s "$settings" "$work/as-written.ini" || fail "the file was written at the start"
xdotool key F11
eventually has_line "mode = full screen" || fail "F11 did not write full screen: $(cat "$settings")"
has_line "p1_make = Q" && has_line "start_pause = B" || fail "the moved keys were lost: $(cat "$settings")"
[ "$(ls "$(dirname "$settings")")" = settings.ini ] || fail "a temporary file was left behind: $(ls "$(dirname "$settings")")"
stop_game
[ ! -s "$work/errors-first" ] || fail "the game said: $(cat "$work/errors-first")"
cp "$settings" "$work/full-screen.ini"

# The next start opens in full screen; F11 gives the window back, remembered too.
start_game second
eventually geometry_is "${display_size}+0+0" || fail "the second start is $(geometry), not full screen"
sleep 1
cmp -s "$settings" "$work/full-screen.ini" || fail "the file was written at the second start"
xdotool key F11
eventually has_line "mode = window" || fail "F11 did not write the window: $(cat "$settings")"
eventually geometry_is "$windowed" || fail "the window came back as $(geometry), not $windowed"
stop_game
[ ! -s "$work/errors-second" ] || fail "the game said: $(cat "$work/errors-second")"
echo "PASS: moved keys obeyed, F11 remembered at once, the next start in full screen"
