#!/usr/bin/env bash
# Runs the window_input game in a window on a virtual X display, drives it with
# synthesised clicks, a drag, keys, text, hiding and showing, then closes the window, and
# compares the events the game heard with the expected sequence.
# usage: run_window_input.sh ORVANE X11_CLOSE GAME EXPECTED
# Exits 77 (skipped) when Xvfb or xdotool cannot run here.
set -uo pipefail
orvane=$1 close_tool=$2 game=$3 expected=$4
. "$(dirname "$0")/window_game.sh"
xdotool windowfocus --sync "$window"
settle() { sleep 0.3; }

xdotool mousemove --window "$window" 100 150 click 1; settle
xdotool mousemove --window "$window" 50 60 mousedown 1 mousemove --window "$window" 150 200 mouseup 1; settle
xdotool key shift+a; settle
xdotool key Right; settle
xdotool type --delay 50 hi; settle
xdotool windowsize "$window" 400 600; settle
xdotool windowunmap "$window"; settle
xdotool windowmap "$window"; settle
wait_for "input: system applicationResume"
close_and_compare "$expected"
