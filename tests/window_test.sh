#!/usr/bin/env bash
# The real game in a real window under Xvfb, played with real key events:
# the title, a round, a ring-out and its result panel, a pause abandoned with
# ESC, and ESC on the title to say goodbye. Checks what the screen shows.
#
#   window_test.sh GAME SHOT_FOLDER
set -euo pipefail
game=$1
shots=$2
mkdir -p "$shots"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A display of our own.
source "$(dirname "$0")/own_display.sh"
start_own_display 1024x768
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

"$game" &
game_pid=$!
window=$(timeout 10 xdotool search --sync --name 'Vurorudeva Rov!!' | head -n 1) || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
# The client area is 532 x 444 pixels at a whole-number scale; the game
# screen lies 10 pixels in (8 of margin, 2 of sunken border).
scale=$((WIDTH / 532))
[ "$scale" -ge 1 ] && [ "$HEIGHT" -eq $((444 * scale)) ] || fail "window is ${WIDTH}x${HEIGHT}"
xdotool windowfocus "$window" 2>/dev/null || true

# Takes a screen shot of the game screen alone, at the game's own pixels.
shot() {
  import -window root "$shots/root.png"
  convert "$shots/root.png" -crop $((512 * scale))x$((424 * scale))+$((X + 10 * scale))+$((Y + 10 * scale)) \
    +repage -sample 512x424 "$shots/$1.png"
}
# The colour of game screen pixel (x, y) in the last shot called $1, as "r,g,b".
pixel() {
  convert "$shots/$1.png" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}
# Waits (up to $2 seconds) until shot $1 has pixel ($3, $4) of colour $5.
wait_for() {
  local name=$1 seconds=$2 x=$3 y=$4 colour=$5
  local deadline=$((SECONDS + seconds))
  while :; do
    shot "$name"
    [ "$(pixel "$name" "$x" "$y")" = "$colour" ] && return 0
    [ "$SECONDS" -lt "$deadline" ] || fail "$name: pixel ($x, $y) is $(pixel "$name" "$x" "$y"), not $colour"
    sleep 0.2
  done
}
expect() {
  local actual
  actual=$(pixel "$1" "$2" "$3")
  [ "$actual" = "$4" ] || fail "$1: pixel ($2, $3) is $actual, not $4 ($5)"
}
press() {
  xdotool keydown "$1"
  sleep "${2:-0.2}"
  xdotool keyup "$1"
}

white=255,255,255 grey=192,192,192 dark=128,128,128 black=0,0,0
blue=0,0,255 red=255,0,0

# The title: its menu panel comes after the stretch.
wait_for title 15 172 226 "$grey"
expect title 171 225 "$white" "menu panel edge"
expect title 8 396 "$white" "ground snow"
expect title 10 396 "$grey" "ground snow, dithered"
expect title 100 300 "$black" "sky"

# A round: the walk-in and the lift, then the territory bar.
press space
wait_for round 20 96 355 "$blue"
expect round 415 355 "$red" "the right player's half"
expect round 32 332 "$white" "the field's snow"
expect round 10 396 "$grey" "the drop's snow"
expect round 219 9 "$grey" "day panel"

# Player1 walks off the left end of the field: a ring-out, the right player wins.
press x 3.2
wait_for result 10 167 250 "$grey"
expect result 173 200 "$grey" "result panel"
expect result 166 245 "$white" "prompt panel edge"
expect result 345 259 "$dark" "prompt panel corner"
kill -0 "$game_pid" || fail "the game ended"

# ESC on the result panel does nothing; Space starts the next round.
xdotool key Escape
sleep 0.5
kill -0 "$game_pid" || fail "ESC on the result panel ended the game"
press space
wait_for round2 20 96 355 "$blue"

# The pause, and ESC in it abandons the match: back to the title.
press space
wait_for pause 5 180 240 "$grey"
expect pause 179 240 "$white" "pause panel edge"
xdotool key Escape
wait_for title2 15 172 226 "$grey"

# ESC on the title: the farewell, and the game ends by itself.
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
echo "PASS: title, round, result panel, pause and farewell in the real window"
