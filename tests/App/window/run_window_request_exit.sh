#!/usr/bin/env bash
# Runs a game that calls native.requestExit() in a window on a virtual X display: the run ends
# at once with status 0, as closing the window does, and the game hears applicationExit.
# usage: run_window_request_exit.sh ORVANE GAME
# Exits 77 (skipped) when Xvfb cannot run here.
set -uo pipefail
orvane=$1 game=$2
. "$(dirname "$0")/virtual_display.sh"
scratch=$(mktemp -d)
xvfb_pid=''
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
failed=0
run() { # run MODE ARGS...
  local mode=$1; shift
  # No frame count: only the game's own exit ends the run before the timeout.
  timeout 60 "$orvane" "$@" "$game" > "$scratch/$mode.log" 2>&1
  local status=$?
  cat "$scratch/$mode.log"
  [ "$status" -eq 0 ] || { echo "FAIL: $mode: exit status $status, expected 0"; failed=1; }
  for re in "asking to exit at frame 5" "applicationExit after frame [56]$"; do
    grep -Eq -- "$re" "$scratch/$mode.log" || { echo "FAIL: $mode: log lacks /$re/"; failed=1; }
  done
  grep -Eq "still running|ERROR" "$scratch/$mode.log" && { echo "FAIL: $mode: the game ran on"; failed=1; }
}
start_virtual_display
run window
grep -q "running headless" "$scratch/window.log" && { echo "FAIL: the window run was headless"; failed=1; }
exit $failed
