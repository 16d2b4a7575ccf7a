#!/usr/bin/env bash
# Runs the letterboxed window_letterbox game in a window on a virtual X display, makes the
# window wider and then taller than the content, and reads the window's pixels: the content
# keeps its aspect (the circle stays round) between black bars, the content properties say
# so and a tap lands where the picture shows it. Then closes the window.
# usage: run_window_resize.sh ORVANE X11_CLOSE X11_PIXELS GAME EXPECTED
# Exits 77 (skipped) when Xvfb or xdotool cannot run here.
set -uo pipefail
orvane=$1 close_tool=$2 pixels_tool=$3 game=$4 expected=$5
. "$(dirname "$0")/window_game.sh"
. "$(dirname "$0")/check_pixels.sh"

red='255 0 0' green='0 255 0' black='0 0 0'

# 600x300: the content is 200x300 in the middle, the bars 200 wide on either side; the
# circle of radius 50 reaches 45 pixels to its left and right as far as above and below.
xdotool windowsize "$window" 600 300
wait_for "input: resize actual 600 300"
check_pixels 100 150 "$black" 500 150 "$black" 210 150 "$red" 390 150 "$red" \
  300 150 "$green" 255 150 "$green" 345 150 "$green" 300 105 "$green" 300 195 "$green" \
  245 150 "$red" 355 150 "$red" 300 95 "$red" 300 205 "$red"
xdotool mousemove --window "$window" 250 150 click 1
wait_for "input: tap 50 150"

# 200x600: the content is 200x300 between bars 150 high above and below.
xdotool windowsize "$window" 200 600
wait_for "input: resize actual 200 600"
check_pixels 100 100 "$black" 100 500 "$black" 100 160 "$red" 100 440 "$red" \
  100 300 "$green" 55 300 "$green" 145 300 "$green" 45 300 "$red" 155 300 "$red"
xdotool mousemove --window "$window" 100 200 click 1
wait_for "input: tap 100 50"
close_and_compare "$expected"
