#!/usr/bin/env bash
# Closing the window ends the game cleanly whatever it is doing: status 0 and
# nothing on standard error, every time. On a machine kept busy by two busy
# loops, the real game is started over and over, in lanes side by side, each
# under an Xvfb of its own (every other one with a window manager, openbox),
# driven with real key events and sent a real close request (WM_DELETE_WINDOW)
# at a random moment of its start-up, the title, a round, the pause or the
# result panel.
#
#   window_close_test.sh GAME X_WINDOW_TOOL [SEED]
set -euo pipefail
game=$1
tool=$2
seed=${3:-$RANDOM}
lanes=10
# The closes of each stage, in all; the costly ones first, so that dealing
# them out in turn gives every lane about as much to do.
stages=(result pause round title start-up)
declare -A closes=([result]=16 [pause]=16 [round]=20 [title]=24 [start-up]=24)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v openbox >/dev/null || fail "openbox is not installed (setup.sh installs it)"
work=$(mktemp -d)
busy=()
lane_pids=()
cleanup() {
  ((${#lane_pids[@]})) && kill "${lane_pids[@]}" 2>/dev/null
  ((${#busy[@]})) && kill "${busy[@]}" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/own_display.sh"

grey=192,192,192 blue=0,0,255

# ---- One lane: its own display, and one game after another ----

# The colour of game screen pixel (x, y), as "r,g,b"; the screen lies 10
# client pixels in, and the window is at 1x on the lane's display.
pixel() {
  "$tool" pixel "$window" $((10 + $1)) $((10 + $2)) 2>/dev/null || echo gone
}
# Waits up to $1 seconds until pixel ($2, $3) is of colour $4.
wait_for() {
  local deadline=$((SECONDS + $1))
  until [ "$(pixel "$2" "$3")" = "$4" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
# Sleeps for a random time of up to $1 milliseconds.
pause_at_random() {
  local ms=$((RANDOM * RANDOM % ($1 + 1)))
  sleep "$((ms / 1000)).$(printf %03d $((ms % 1000)))"
}
press() {
  xdotool keydown "$1"
  sleep "${2:-0.2}"
  xdotool keyup "$1"
}
# The title's stretch goes by at once while Space is held; then Space starts
# a match. The round proper begins after its walk-in and lift.
start_match() {
  xdotool keydown space
  wait_for 30 172 226 "$grey" || return 1
  xdotool keyup space
  press space
}
wait_for_round() {
  start_match && wait_for 30 96 355 "$blue"
}

# Once the window shows, the keys go to it.
focus() {
  local deadline=$((SECONDS + 20))
  until xwininfo -id "$window" 2>/dev/null | grep -q IsViewable; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
  xdotool windowfocus "$window"
}

# Drives the game to the stage, then waits a random moment in it.
reach() {
  case $1 in
  start-up) pause_at_random 400 ;;
  title) focus && pause_at_random 5000 ;;
  # A round's first 9 seconds or so are its walk-in and lift.
  round) focus && start_match && pause_at_random 13000 ;;
  pause)
    focus && wait_for_round && pause_at_random 2000 &&
      press space && wait_for 10 180 240 "$grey" && pause_at_random 1500
    ;;
  result)
    # Player1 walks off the left end of the field: a ring-out.
    focus && wait_for_round && xdotool keydown x && wait_for 30 167 250 "$grey" && xdotool keyup x &&
      pause_at_random 2000
    ;;
  esac
}

# Starts the game, closes it in the stage and says how it ended.
close_in() {
  local stage=$1 errors=$work/errors.$lane status=0
  "$game" 2>"$errors" &
  game_pid=$!
  window=$(timeout 20 xdotool search --sync --name 'Vurorudeva Rov!!' | head -n 1) || window=
  if [ -z "$window" ]; then
    echo "FAIL $stage: no window"
  elif ! reach "$stage"; then
    echo "FAIL $stage: the game did not get there"
  elif ! "$tool" close "$window"; then
    echo "FAIL $stage: the window was gone before the close request"
  elif ! ended_within 10; then
    echo "FAIL $stage: the game did not end within 10 s of the close request"
  else
    wait "$game_pid" || status=$?
    game_pid=
    if [ "$status" -ne 0 ] || [ -s "$errors" ]; then
      echo "FAIL $stage: exit status $status, standard error: $(head -c 400 "$errors")"
    else
      echo "PASS $stage"
    fi
  fi
  if [ -n "$game_pid" ]; then
    kill -9 "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=
  fi
}
ended_within() {
  for _ in $(seq $(($1 * 10))); do
    kill -0 "$game_pid" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

run_lane() {
  lane=$1
  shift
  RANDOM=$((seed + lane))
  game_pid= wm_pid= xvfb_pid=
  trap '[ -n "$game_pid" ] && kill -9 "$game_pid"; [ -n "$wm_pid" ] && kill "$wm_pid"; [ -n "$xvfb_pid" ] && kill "$xvfb_pid"' EXIT
  trap 'exit 1' TERM INT
  start_own_display 800x600
  if ((lane % 2)); then
    # A window mapped while openbox is still starting up may never show.
    openbox --sm-disable --startup "touch $work/wm-ready.$lane" >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 200); do
      [ -e "$work/wm-ready.$lane" ] && break
      sleep 0.1
    done
    [ -e "$work/wm-ready.$lane" ] || fail "openbox did not start"
  fi
  for stage in "$@"; do
    close_in "$stage"
  done
}

# ---- The busy machine and the lanes ----

for _ in 1 2; do
  (while :; do :; done) &
  busy+=($!)
done
echo "seed $seed (give it as the third argument to repeat these moments)"
runs=()
for stage in "${stages[@]}"; do
  for ((i = 0; i < closes[$stage]; ++i)); do runs+=("$stage"); done
done
for ((lane = 0; lane < lanes; ++lane)); do
  mine=()
  for ((i = lane; i < ${#runs[@]}; i += lanes)); do mine+=("${runs[i]}"); done
  run_lane "$lane" "${mine[@]}" >"$work/lane.$lane" 2>&1 &
  lane_pids+=($!)
done
wait "${lane_pids[@]}" || true
lane_pids=()

cat "$work"/lane.* | grep -v '^PASS' >&2 || true
passed=$(cat "$work"/lane.* | grep -c '^PASS' || true)
for stage in "${stages[@]}"; do
  echo "$stage: $(cat "$work"/lane.* | grep -c "^PASS $stage\$" || true) of ${closes[$stage]} closed cleanly"
done
[ "$passed" -eq "${#runs[@]}" ] || fail "$((${#runs[@]} - passed)) of ${#runs[@]} closes did not end cleanly"
echo "PASS: ${#runs[@]} closes at random moments, each ended with status 0 and nothing on standard error"
