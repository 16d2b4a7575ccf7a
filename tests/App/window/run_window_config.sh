#!/usr/bin/env bash
# Runs a game whose config.lua is broken headless and in a window on a virtual X display:
# both report it the same way, run the game with the default settings and end with status 0.
# usage: run_window_config.sh ORVANE GAME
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
  timeout 60 "$orvane" "$@" --frames 20 "$game" > "$scratch/$mode.log" 2>&1
  local status=$?
  cat "$scratch/$mode.log"
  [ "$status" -eq 0 ] || { echo "FAIL: $mode: exit status $status, expected 0"; failed=1; }
  for re in "ERROR: Syntax error" "config.lua:5: '}' expected" \
    "WARNING: config.lua failed \\(the error above\\); the game runs with the default settings" \
    "the game runs with content 320x480"; do
    grep -Eq -- "$re" "$scratch/$mode.log" || { echo "FAIL: $mode: log lacks /$re/"; failed=1; }
  done
}
run headless --headless
start_virtual_display
run window
grep -q "running headless" "$scratch/window.log" && { echo "FAIL: the window run was headless"; failed=1; }
exit $failed
