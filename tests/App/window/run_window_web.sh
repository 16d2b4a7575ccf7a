#!/usr/bin/env bash
# Runs the web_page game in a window on a virtual X display: the page shows where the web
# view is, a click on its link loads the next page, which shows there too; the wheel scrolls
# it; keys typed then go to the page's field (Return sends it), not to the game, until Escape
# gives them back; then closes the window and compares the events the game heard.
# usage: run_window_web.sh ORVANE X11_CLOSE X11_PIXELS GAME EXPECTED
# Exits 77 (skipped) when Xvfb or xdotool cannot run here.
set -uo pipefail
orvane=$1 close_tool=$2 pixels_tool=$3 game=$4 expected=$5
. "$(dirname "$0")/window_game.sh"
. "$(dirname "$0")/check_pixels.sh"
xdotool windowfocus --sync "$window"

# The game's yellow, the page's red link and its green body.
check_pixels 10 10 "255 255 0" 160 200 "192 0 0" 160 270 "0 192 0"
xdotool mousemove --window "$window" 160 200 click 1
wait_for "input: urlRequest loaded two.html"
check_pixels 10 10 "255 255 0" 160 200 "0 0 192" 160 270 "0 0 192"
xdotool mousemove --window "$window" 160 250 click 5
wait_for "input: urlRequest other two.html#scrolled"
xdotool type --delay 80 "hi"
xdotool key Return
wait_for "input: urlRequest other about:blank#typed-hi"
xdotool key Escape; sleep 0.3
xdotool key x; sleep 0.3
close_and_compare "$expected"
