#!/usr/bin/env bash
# Runs the window_alert game in a window on a virtual X display: its alert is drawn over the
# game while the game's frames go on, the answer reaches the listener when the alert's
# button is clicked, and the game shows again whole. Then closes the window.
# usage: run_window_alert.sh ORVANE X11_CLOSE X11_PIXELS GAME EXPECTED
# Exits 77 (skipped) when Xvfb or xdotool cannot run here.
set -uo pipefail
orvane=$1 close_tool=$2 pixels_tool=$3 game=$4 expected=$5
. "$(dirname "$0")/window_game.sh"
. "$(dirname "$0")/check_pixels.sh"

wait_for "input: frames go on under the alert"
# The game dimmed around the alert's light box; its button "OK" sits at (160, 276).
check_pixels 10 10 "153 0 0" 160 190 "252 248 248" 40 290 "252 248 248"
xdotool mousemove --window "$window" 160 276 click 1
wait_for "input: answered 1 clicked"
check_pixels 10 10 "255 0 0" 160 190 "255 0 0"
close_and_compare "$expected"
