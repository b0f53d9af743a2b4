# Starts an Xvfb of our own on a free display and points DISPLAY at it, with
# SDL's sound on its dummy driver and the game's settings in a folder of its
# own; sets xvfb_pid for the caller's cleanup.
# Sourced by the real-window tests and bench/window_figures.sh, with the
# helpers below. The server
# stays up between clients: a reset as the last one leaves would refuse the next.
#
#   start_own_display WIDTHxHEIGHT
start_own_display() {
  local display
  exec 3< <(Xvfb -displayfd 1 -screen 0 "$1x24" -nolisten tcp -noreset 2>/dev/null)
  xvfb_pid=$!
  read -r -t 10 display <&3 || fail "Xvfb did not start"
  export DISPLAY=":$display"
  export SDL_AUDIODRIVER=dummy
  # The game's settings start afresh on each display, never the tester's
  # own: a folder of this display's, which no other running test shares.
  export XDG_CONFIG_HOME="${TMPDIR:-/tmp}/vurorudeva-display-$display-config"
  rm -rf "$XDG_CONFIG_HOME"
  mkdir -p "$XDG_CONFIG_HOME"
}

# The place and size of the game's window ($window) on the display, as
# WIDTHxHEIGHT+X+Y.
geometry() {
  xwininfo -id "$window" |
    awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
         /Width:/ {w = $NF} /Height:/ {h = $NF} END {print w "x" h "+" x "+" y}'
}

# Whether the game's window is now at WIDTHxHEIGHT+X+Y, for `eventually`.
geometry_is() {
  [ "$(geometry)" = "$1" ]
}

# Retries the check "$@" until it holds, for up to $seconds seconds (5 by
# default): the window and its picture change in steps.
eventually() {
  local deadline=$((SECONDS + ${seconds:-5}))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}
