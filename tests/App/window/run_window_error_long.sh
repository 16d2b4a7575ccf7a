#!/usr/bin/env bash
# Runs the window_error_long game in a window on a virtual X display: its report's first
# word, eighty full blocks, wraps onto four lines at the report's edge instead of running
# past it, and a line between the text and the button says that the report scrolls.
# Closing the window ends the player with status 1.
# usage: run_window_error_long.sh ORVANE X11_CLOSE X11_PIXELS GAME
# Exits 77 (skipped) when Xvfb or xdotool cannot run here.
set -uo pipefail
orvane=$1 close_tool=$2 pixels_tool=$3 game=$4
. "$(dirname "$0")/window_game.sh"
. "$(dirname "$0")/check_pixels.sh"

wait_for "input: system applicationSuspend"
# The text starts at (36, 66) with lines of 15 pixels; the fourth line holds the last blocks.
check_pixels 60 73 "0 0 0" 160 73 "0 0 0" 260 73 "0 0 0" \
  60 88 "0 0 0" 160 88 "0 0 0" 260 88 "0 0 0" \
  60 103 "0 0 0" 160 103 "0 0 0" 260 103 "0 0 0" \
  60 118 "0 0 0" 160 118 "255 255 255" 280 73 "255 255 255"
# The sign sits above the button (at 421).
if [ "$(count_marked 36 240 370 392)" -eq 0 ]; then
  echo "FAIL: nothing above the button says that the report scrolls"; cat "$scratch/log"; exit 1
fi
"$close_tool" "$window"
timeout 20 tail --pid="$player_pid" -f /dev/null
wait "$player_pid"
status=$?
player_pid=''
if [ "$status" -ne 1 ]; then echo "FAIL: exit status $status, expected 1"; cat "$scratch/log"; exit 1; fi
exit 0
