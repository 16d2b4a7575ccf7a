#!/usr/bin/env bash
# Runs the window_error_report game, whose frames fail from the fifth on, in a window on a
# virtual X display: the first error's report is drawn over the stopped game (no second
# error comes), and closing the window ends the player at once with status 1. A second run
# ends the same way through the report's button.
# usage: run_window_error_report.sh ORVANE X11_CLOSE X11_PIXELS GAME
# Exits 77 (skipped) when Xvfb or xdotool cannot run here.
set -uo pipefail
orvane=$1 close_tool=$2 pixels_tool=$3 game=$4
. "$(dirname "$0")/window_game.sh"
. "$(dirname "$0")/check_pixels.sh"

# The report fills the window but a 20-pixel margin, where the game shows dimmed; its
# button "OK" is at the foot.
report_shown() {
  wait_for "input: system applicationSuspend"
  check_pixels 5 5 "0 0 127" 30 30 "255 255 255" 290 450 "255 255 255"
  # The report fits: no line above the button says that it scrolls.
  if [ "$(count_marked 36 240 370 392)" -ne 0 ]; then
    echo "FAIL: a report that fits says that it scrolls"; cat "$scratch/log"; exit 1
  fi
  local errors
  errors=$(grep -c "ERROR: Runtime error" "$scratch/log")
  if [ "$errors" -ne 1 ] || ! grep -q "frame 5 fails on purpose" "$scratch/log"; then
    echo "FAIL: $errors errors reported instead of the fifth frame's alone"; cat "$scratch/log"; exit 1
  fi
}
# ended_with_failure: the player ended within the time limit with status 1.
ended_with_failure() {
  if ! timeout 20 tail --pid="$player_pid" -f /dev/null; then
    echo "FAIL: the player still runs after $1"; cat "$scratch/log"; exit 1
  fi
  wait "$player_pid"
  local status=$?
  player_pid=''
  if [ "$status" -ne 1 ]; then echo "FAIL: exit status $status after $1, expected 1"; cat "$scratch/log"; exit 1; fi
}

report_shown
"$close_tool" "$window"
ended_with_failure "the window was closed"

"$orvane" "$game" > "$scratch/log" 2>&1 &
player_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$name\$" | head -1)
report_shown
xdotool mousemove --window "$window" 160 421 click 1
ended_with_failure "the report's button was pressed"
exit 0
