#!/usr/bin/env bash
# Runs the window_access_point game in a window on a virtual X display: the access point's
# badge is drawn in its corner over the game, moves when the game moves it, lets presses
# elsewhere through to the game, and a click on it opens the game service's dashboard.
# usage: run_window_access_point.sh ORVANE X11_CLOSE X11_PIXELS GAME EXPECTED
# Exits 77 (skipped) when Xvfb or xdotool cannot run here.
set -uo pipefail
orvane=$1 close_tool=$2 pixels_tool=$3 game=$4 expected=$5
ORVANE_DATA_ROOT=$(mktemp -d)
export ORVANE_DATA_ROOT
. "$(dirname "$0")/window_game.sh"
. "$(dirname "$0")/check_pixels.sh"
trap 'cleanup; rm -rf "$ORVANE_DATA_ROOT"' EXIT

# The badge: a blue disc in a white ring, 48 points wide, 8 from the top leading edges.
check_pixels 18 32 "0 122 255" 32 9 "255 255 255" 200 200 "255 0 0" 302 448 "255 0 0"
# A press beside it is the game's.
xdotool mousemove --window "$window" 100 100 click 1
wait_for "input: touch began"
xdotool key --window "$window" m
wait_for "input: moved"
check_pixels 18 32 "255 0 0" 274 448 "0 122 255" 300 448 "0 122 255"
# A click on it opens the dashboard over the dimmed game; the badge goes while it is up.
xdotool mousemove --window "$window" 296 440 click 1
check_pixels 10 10 "140 0 0" 300 448 "140 0 0"
close_and_compare "$expected"
