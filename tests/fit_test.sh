#!/usr/bin/env bash
# The fit scale in the real game on a 1366 x 768 display, with no window
# manager: in full screen the game screen alone fills the display's height,
# 927 x 768 (512 x 768 / 424, rounded) centred at 219, black around, showing
# the same picture as at 1x; the game plays on (a round, the pause); the
# window comes back as large as the display holds and its picture follows
# when it is resized. Checked on screen shots of the whole display.
#
#   fit_test.sh GAME X_WINDOW_TOOL SHOT_FOLDER
set -euo pipefail
game=$1
tool=$2
mkdir -p "$3"
shots=$(cd "$3" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

display_size=1366x768
picture="927x768+219+0"
source "$(dirname "$0")/own_display.sh"

game_pid= xvfb_pid=
# The display goes last: its clients would complain of losing it.
stop_all() {
  for pid in "$game_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  done
  game_pid= xvfb_pid=
}
trap stop_all EXIT

# Starts the game with options "$@" and sets `window` to its window.
start_game() {
  "$game" "$@" &
  game_pid=$!
  window=$(timeout 10 xdotool search --sync --name 'Vurorudeva Rov!!' | head -n 1) || fail "no window"
}
stop_game() {
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null || true
  game_pid=
}
# Shot $1 of the whole display, and $1-screen.png: the fitted picture
# sampled back to the game's own 512 x 424 pixels, each at its middle.
shoot() {
  import -window root "$shots/$1.png"
  convert "$shots/$1.png" -crop "$picture" +repage -sample 512x424 "$shots/$1-screen.png"
}
# The colour of pixel ($2, $3) of picture $1, as "r,g,b".
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}
# Whether colour $1 is within 32 of colour $2 in each channel: a game
# pixel's middle may lie in a seam, a blend of at least nine tenths of it.
near() {
  local r g b R G B
  IFS=, read -r r g b <<<"$1"
  IFS=, read -r R G B <<<"$2"
  ((r - R < 33 && R - r < 33 && g - G < 33 && G - g < 33 && b - B < 33 && B - b < 33))
}
# Whether game pixel ($2, $3) of full-screen shot $1 shows colour $4.
shows() {
  near "$(pixel "$shots/$1-screen.png" "$2" "$3")" "$4"
}
press() {
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
}

grey=192,192,192 black=0,0,0 blue=0,0,255 red=255,0,0 client_grey=212,208,200
start_own_display "$display_size"

# The title at 1x in a window, the picture full screen must show.
start_game --scale 1 --window
for _ in $(seq 150); do
  [ "$("$tool" pixel "$window" 182 236 2>/dev/null)" = "$grey" ] && break
  sleep 0.1
done
import -window root "$shots/title-1x-whole.png"
IFS='x+' read -r _ _ x y <<<"$(geometry)"
convert "$shots/title-1x-whole.png" -crop "512x424+$((x + 10))+$((y + 10))" +repage "$shots/title-1x.png"
stop_game

# Full screen with fit: the title filling the display's height.
start_game --scale fit --fullscreen
title_shown() {
  shoot title
  [ "$(compare -metric AE -fuzz 15% "$shots/title-screen.png" "$shots/title-1x.png" null: 2>&1)" = 0 ]
}
seconds=15 eventually title_shown ||
  fail "full screen does not show the title's picture fitted in $picture (see $shots/title.png)"
[ "$(geometry)" = "${display_size}+0+0" ] || fail "full screen is $(geometry), not the display"
brightest=$(convert "$shots/title.png" -fill black -draw "rectangle 219,0 1145,767" -format '%[max]' info:)
[ "$brightest" = 0 ] || fail "the picture spills out of $picture (see $shots/title.png)"

# A round: its ground reaches the picture's left, right and bottom edges.
xdotool windowfocus "$window" 2>/dev/null || true
press space
round_shown() {
  shoot round
  shows round 96 355 "$blue" && shows round 415 355 "$red"
}
seconds=20 eventually round_shown || fail "no round (see $shots/round.png)"
edges=$(convert "$shots/round.png" -format '%@' info:)
IFS='x+' read -r w h x y <<<"$edges"
[ "$w" = 927 ] && [ "$x" = 219 ] && [ $((y + h)) = 768 ] ||
  fail "the round's picture reaches ${w}x${h}+${x}+${y}, not the display's bottom from 219 to 1145"
echo "picture edges in a round: ${w}x${h}+${x}+${y} (the sky above is black)"

# The pause, and Space again goes on.
press space
seconds=5 eventually eval 'shoot pause && shows pause 180 240 "$grey"' || fail "no pause (see $shots/pause.png)"
press space
seconds=5 eventually eval 'shoot resumed && shows resumed 180 240 "$black"' ||
  fail "the pause stays (see $shots/resumed.png)"

# Back to the window, as large as the display holds: 844 x 704 for 1366 x
# 768 less the decorations' room, centred.
xdotool key F11
seconds=5 eventually geometry_is 844x704+261+32 || fail "the window came back as $(geometry)"
[ "$("$tool" pixel "$window" 2 2)" = "$client_grey" ] || fail "the window does not show the client area"

# Resized wider, the picture keeps its aspect: 959 x 800 centred in 1000 x 800.
xdotool windowsize "$window" 1000 800
followed() {
  [ "$("$tool" pixel "$window" 19 400)" = "$black" ] && [ "$("$tool" pixel "$window" 20 400)" = "$client_grey" ] &&
    [ "$("$tool" pixel "$window" 978 400)" = "$client_grey" ] && [ "$("$tool" pixel "$window" 979 400)" = "$black" ]
}
seconds=5 eventually followed || fail "the picture does not follow the window's new size $(geometry)"
kill -0 "$game_pid" || fail "the game ended"
echo "PASS: fit in full screen at 1366x768 ($picture), a round and the pause, the window and its new size"
