#!/usr/bin/env bash
# How much CPU the real game takes and how steady its frames are, in a real
# window under an Xvfb of its own:
#
#   CPU on the title screen, once its stretch is over, waiting for a key;
#   CPU during a round, and the period of its frames, over a minute in which
#   Player1 holds the right key (C), so every frame is drawn and shown.
#
# The game writes the moment of every refresh of its window to the file in
# VURO_FRAME_LOG; the frame periods are the gaps between those moments.
#
#   bench/window_figures.sh GAME [SCREEN] [ROUND_SECONDS] [GAME_OPTION...]
#
# SCREEN is Xvfb's, 1024x768 by default (the window opens at 1x; 2560x1440
# opens it at 3x). ROUND_SECONDS is 60 by default. The GAME_OPTIONs go to
# the game: `--scale fit --fullscreen` measures the fitted full screen.
set -euo pipefail
game=$1
screen=${2:-1024x768}
round_seconds=${3:-60}
shift $(($# < 3 ? $# : 3))
game_options=("$@")
title_seconds=20

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d)
source "$(dirname "$0")/../tests/own_display.sh"
start_own_display "$screen"
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

VURO_FRAME_LOG="$work/presents" "$game" "${game_options[@]}" &
game_pid=$!
window=$(timeout 10 xdotool search --sync --name 'Vurorudeva Rov!!' | head -n 1) || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$window")"  # WIDTH, HEIGHT
xdotool windowfocus "$window" 2>/dev/null || true

# The game's own CPU time so far, in clock ticks (user and system).
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$game_pid/stat"
}
# Percent of one core over $1 seconds, from the CPU ticks $2 before and $3 after.
percent() {
  awk -v s="$1" -v a="$2" -v b="$3" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", 100 * (b - a) / hz / s }'
}
presents_so_far() {
  wc -l < "$work/presents"
}

# The loading screen and the title's stretch are over in 5 seconds.
sleep 6
before=$(cpu_ticks)
sleep "$title_seconds"
title_cpu=$(percent "$title_seconds" "$before" "$(cpu_ticks)")

# Space starts a round; the walk-in and the lift take 8.9 seconds.
xdotool keydown space
sleep 0.2
xdotool keyup space
sleep 10
xdotool keydown c
sleep 1
first=$(presents_so_far)
before=$(cpu_ticks)
sleep "$round_seconds"
round_cpu=$(percent "$round_seconds" "$before" "$(cpu_ticks)")
last=$(presents_so_far)
xdotool keyup c

# The gaps between successive refreshes in the held minute, in ms.
sed -n "$((first + 1)),${last}p" "$work/presents" |
  awk 'NR > 1 { printf "%.3f\n", ($1 - previous) / 1000 } { previous = $1 }' | sort -n > "$work/periods"
frames=$(wc -l < "$work/periods")
[ "$frames" -gt 100 ] || fail "only $frames frames were shown in the round"
read -r mean p99 shortest longest < <(awk '
  { period[NR] = $1; sum += $1 }
  END {
    p99 = period[int(NR * 0.99 + 0.999)]
    printf "%.2f %.2f %.2f %.2f\n", sum / NR, p99, period[1], period[NR]
  }' "$work/periods")

if [ ${#game_options[@]} -eq 0 ]; then
  echo "screen ${screen}: window ${WIDTH}x${HEIGHT} (scale $((WIDTH / 532)))"
else
  echo "screen ${screen}: window ${WIDTH}x${HEIGHT} with ${game_options[*]}"
fi
echo "title screen: ${title_cpu}% of one core over ${title_seconds} s"
echo "round: ${round_cpu}% of one core over ${round_seconds} s"
echo "frames: ${frames} periods, mean ${mean} ms, 99th percentile ${p99} ms, shortest ${shortest} ms, longest ${longest} ms"
