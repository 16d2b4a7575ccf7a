#!/usr/bin/env bash
# Runs the native_typing game in a window on a virtual X display: clicks into its text
# field, types, deletes, submits, clicks outside, then closes the window; compares the
# events the game heard with the expected sequence and checks the field was drawn.
# usage: run_native_typing.sh ORVANE X11_CLOSE GAME EXPECTED
# Exits 77 (skipped) when Xvfb, xdotool or xwd cannot run here.
set -uo pipefail
orvane=$1 close_tool=$2 game=$3 expected=$4
. "$(dirname "$0")/window_game.sh"
eval "$(xdotool getwindowgeometry --shell "$window")"
x=$((WIDTH / 2)) y=$((HEIGHT / 2)) below=$((HEIGHT - 5))
xdotool windowfocus --sync "$window"
settle() { sleep 0.3; }

xdotool mousemove --window "$window" "$x" "$y" click 1; settle
xdotool type --delay 80 "hey"; settle
xdotool key BackSpace; settle
xdotool key Left; settle
xdotool type --delay 80 "a"; settle
xdotool key Return; settle
xdotool mousemove --window "$window" "$x" "$below" click 1; settle
xdotool key x; settle
close_and_compare "$expected"
