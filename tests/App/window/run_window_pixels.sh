#!/usr/bin/env bash
# Runs the window_colours game in a window on a virtual X display and reads the window's
# pixels from the display: red above, blue below, green in the top-left corner, before and
# after the window is made larger; then closes it.
# usage: run_window_pixels.sh ORVANE X11_CLOSE X11_PIXELS GAME EXPECTED
# Exits 77 (skipped) when Xvfb or xdotool cannot run here.
set -uo pipefail
orvane=$1 close_tool=$2 pixels_tool=$3 game=$4 expected=$5
. "$(dirname "$0")/window_game.sh"

# Samples the window at a quarter and three quarters of its height and near its corner.
check_colours() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local want=$'255 0 0\n0 0 255\n0 255 0' got=''
  # A frame or two may still be on its way after a resize.
  for _ in $(seq 40); do
    got=$("$pixels_tool" "$window" $((WIDTH / 2)) $((HEIGHT / 4)) $((WIDTH / 2)) $((HEIGHT * 3 / 4)) 4 4)
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  echo "FAIL: at ${WIDTH}x${HEIGHT} the window shows"; echo "$got"; echo "instead of"; echo "$want"
  cat "$scratch/log"; exit 1
}
check_colours
xdotool windowsize "$window" 400 600
wait_for "input: resize"
check_colours
close_and_compare "$expected"
