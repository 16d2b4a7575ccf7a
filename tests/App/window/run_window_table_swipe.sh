#!/usr/bin/env bash
# Runs the window_table_swipe game in a window on a virtual X display, strokes two rows
# sideways, turns the wheel three notches and drags the table up with the mouse, then closes the window and compares the
# row events the game heard with the expected sequence.
# usage: run_window_table_swipe.sh ORVANE X11_CLOSE GAME EXPECTED
# Exits 77 (skipped) when Xvfb or xdotool cannot run here.
set -uo pipefail
orvane=$1 close_tool=$2 game=$3 expected=$4
. "$(dirname "$0")/window_game.sh"
xdotool windowfocus --sync "$window"
settle() { sleep 0.3; }
# A stroke from x1,y1 to x2,y2 in a few steps, as a hand moves the mouse.
stroke() {
  local x1=$1 y1=$2 x2=$3 y2=$4
  xdotool mousemove --window "$window" "$x1" "$y1" mousedown 1
  for i in 1 2 3 4; do
    xdotool mousemove --window "$window" $((x1 + (x2 - x1) * i / 4)) $((y1 + (y2 - y1) * i / 4)); sleep 0.03
  done
  xdotool mouseup 1; settle
}
stroke 250 100 60 104
stroke 60 140 260 138
for _ in 1 2 3; do xdotool mousemove --window "$window" 160 300 click 5; settle; done
stroke 160 400 160 160
close_and_compare "$expected"
