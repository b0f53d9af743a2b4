#!/usr/bin/env bash
# Full screen in the real window, with no window manager and under one
# (openbox): F11 and Alt+Enter each show the game screen alone, centred at
# the largest whole-number scale the display holds, black around it; the
# same key again gives back the window's size, place and picture exactly.
# Checked on screen shots of the whole display.
#
#   full_screen_test.sh GAME X_WINDOW_TOOL SHOT_FOLDER
set -euo pipefail
game=$1
tool=$2
mkdir -p "$3"
shots=$(cd "$3" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v openbox >/dev/null || fail "openbox is not installed (setup.sh installs it)"

# A display on which the window opens at 1x but full screen is at 2x: the
# 512 x 424 screen as 1024 x 848, centred.
display_size=1366x900
picture="1024x848+171+26"
source "$(dirname "$0")/own_display.sh"

game_pid= wm_pid= xvfb_pid=
# The display goes last: its clients would complain of losing it.
stop_all() {
  for pid in "$game_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  done
  game_pid= wm_pid= xvfb_pid=
}
trap stop_all EXIT

shoot() {
  import -window root "$shots/$1.png"
}
# How many pixels of shot $1, cut to the rectangle $2, differ from picture $3.
differences() {
  convert "$shots/$1.png" -crop "$2" +repage "$shots/$1-cut.png"
  compare -metric AE "$shots/$1-cut.png" "$3" null: 2>&1 || true
}
# The brightest channel of shot $1 outside the rectangle $2, 0 for black.
brightest_outside() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$2"
  convert "$shots/$1.png" -fill black -draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))" -format '%[max]' info:
}

full_screen_shows_the_screen_alone() {
  local name=$1
  shoot "$name"
  [ "$(geometry)" = "${display_size}+0+0" ] &&
    [ "$(differences "$name" "$picture" "$shots/$mode-screen-2x.png")" = 0 ] &&
    [ "$(brightest_outside "$name" "$picture")" = 0 ]
}
window_is_back() {
  local name=$1
  shoot "$name"
  [ "$(geometry)" = "$windowed" ] && [ "$(differences "$name" "$windowed" "$shots/$mode-window.png")" = 0 ]
}

for mode in bare openbox; do
  start_own_display "$display_size"
  if [ "$mode" = openbox ]; then
    # A window mapped while openbox is still starting up may never show.
    rm -f "$shots/wm-ready"
    openbox --sm-disable --startup "touch $shots/wm-ready" >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
      [ -e "$shots/wm-ready" ] && break
      sleep 0.1
    done
    [ -e "$shots/wm-ready" ] || fail "openbox did not start"
  fi
  "$game" &
  game_pid=$!
  window=$(timeout 10 xdotool search --sync --name 'Vurorudeva Rov!!' | head -n 1) || fail "$mode: no window"
  # The title's menu panel comes after the stretch; the window is at 1x.
  for _ in $(seq 150); do
    [ "$("$tool" pixel "$window" 182 236 2>/dev/null)" = 192,192,192 ] && break
    sleep 0.1
  done
  windowed=$(geometry)
  [[ "$windowed" = 532x444+* ]] || fail "$mode: the window is $windowed, not 532x444 (1x)"
  shoot "$mode-window-whole"
  convert "$shots/$mode-window-whole.png" -crop "$windowed" +repage "$shots/$mode-window.png"
  convert "$shots/$mode-window.png" -crop 512x424+10+10 +repage -sample 200% "$shots/$mode-screen-2x.png"
  xdotool windowfocus "$window"

  for key in F11 alt+Return; do
    xdotool key "$key"
    eventually full_screen_shows_the_screen_alone "$mode-$key-full" ||
      fail "$mode, $key: full screen is $(geometry), not the display's ${display_size}+0+0, or its picture" \
        "is not the screen alone at 2x in $picture with black around (see $shots/$mode-$key-full.png)"
    xdotool key "$key"
    eventually window_is_back "$mode-$key-back" ||
      fail "$mode, $key again: the window is $(geometry), not $windowed as before, or its picture changed" \
        "(see $shots/$mode-$key-back.png)"
  done
  kill -0 "$game_pid" || fail "$mode: the game ended"
  stop_all
  echo "PASS $mode: F11 and Alt+Enter to full screen and back"
done
