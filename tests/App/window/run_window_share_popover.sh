#!/usr/bin/env bash
# Runs the window_share_popover game in a tablet's window on a virtual X display: each share
# popover is drawn beside its anchor with a white arrow from the sheet to the anchor's middle,
# on the side the permitted directions allow.
# usage: run_window_share_popover.sh ORVANE X11_CLOSE X11_PIXELS GAME EXPECTED
# Exits 77 (skipped) when Xvfb or xdotool cannot run here.
set -uo pipefail
orvane=$1 close_tool=$2 pixels_tool=$3 game=$4 expected=$5
player_options="--device tablet"
. "$(dirname "$0")/window_game.sh"
. "$(dirname "$0")/check_pixels.sh"

# Below the anchor (middle 120, bottom 120): the arrow's tip region is white, beside it the
# dimmed game, and the sheet starts under the arrow.
check_pixels 120 129 "255 255 255" 104 129 "204 0 0" 136 129 "204 0 0" 120 140 "255 255 255" 300 20 "204 0 0"
wait_for "input: second"
# Right of the anchor (right edge 60, middle 420): the arrow points left; the first sheet is gone.
check_pixels 69 420 "255 255 255" 69 404 "204 0 0" 69 436 "204 0 0" 120 129 "204 0 0"
close_and_compare "$expected"
