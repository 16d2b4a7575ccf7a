#!/usr/bin/env bash
# Runs the native_view_input game in a window on a virtual X display: presses on the left of
# the plug-in's view, drags, releases, types, presses on its right, types again, then closes
# the window; compares what the view and the game heard with the expected sequence, and
# checks that the view is repainted blue while it has the focus and green without it.
# usage: run_native_view_input.sh ORVANE X11_CLOSE X11_PIXELS GAME EXPECTED
# Exits 77 (skipped) when Xvfb, xdotool or xwd cannot run here.
set -uo pipefail
orvane=$1 close_tool=$2 pixels_tool=$3 game=$4 expected=$5
. "$(dirname "$0")/../../App/window/window_game.sh"
. "$(dirname "$0")/../../App/window/check_pixels.sh"
eval "$(xdotool getwindowgeometry --shell "$window")"
# Window pixels of a content offset from the middle: the content is letterboxed into it.
at() { awk -v w="$WIDTH" -v h="$HEIGHT" -v dx="$1" -v dy="$2" 'BEGIN {
  s = w / 320 < h / 480 ? w / 320 : h / 480; printf "%d %d", w / 2 + dx * s, h / 2 + dy * s }'; }
xdotool windowfocus --sync "$window"
settle() { sleep 0.3; }
green="0 204 0" blue="0 0 204"
check_pixels $(at -40 -60) "$green" $(at 0 -120) "25 25 25"

xdotool mousemove --window "$window" $(at -40 0); settle
xdotool mousedown 1; settle
xdotool mousemove --window "$window" $(at 0 0); settle
xdotool mouseup 1; settle
check_pixels $(at -40 -60) "$blue"
xdotool type --delay 80 "hi"; settle
xdotool key x; settle
xdotool mousemove --window "$window" $(at 40 0) click 1; settle
check_pixels $(at -40 -60) "$green"
xdotool key y; settle
close_and_compare "$expected"
